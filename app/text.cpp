/*
 * Turns texts into sprites inside one shared single-channel texture. Get looks a text up by its
 * content, drawn size, wrap width and alignment, and on a miss renders it with SDL_ttf, has Place
 * find room for it and uploads its coverage. When Place finds no room, full_ holds back further
 * new texts until EndFrame runs Clear, while texts already cached are still served. EndFrame also
 * advances the frame count that Get stamps on entries, and drops the stale ones; their room in the
 * texture only comes back with Clear.
 */
#include "text.h"

#include <fontconfig/fontconfig.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace parklot::app {
namespace {

// Must stay ascending: DrawSize takes the first that is large enough, and Open tests the font at
// the front one.
constexpr std::array<int, 21> kSizes{10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48, 56, 64, 72, 80, 96, 112, 128, 160, 192};
// Entries go once their age exceeds this: one last used in frame 10 is dropped when the count
// reaches 131.
constexpr std::uint64_t kKeepFrames = 120;
constexpr int kPadding = 2;  // empty pixels around each text, so filtering never reaches a neighbour

// Rounds up to a listed size, so 33 gives 36. Above 192 the result is smaller than wanted, and the
// sprite is then scaled up.
int DrawSize(float wanted) {
  for (int size : kSizes) {
    if (static_cast<float>(size) >= wanted) return size;
  }
  return kSizes.back();
}

}  // namespace

std::string TextCache::FindFontFile() {
  std::string file;
  if (!FcInit()) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:bold"));
  // Both substitutions have to come before FcFontMatch, which expects a pattern already completed
  // by them.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    // The path belongs to the match, so it is copied into the string before the match is
    // destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

std::unique_ptr<TextCache> TextCache::Open(const std::string& fontFile, std::string& error) {
  if (TTF_Init() != 0) {
    error = fmt::format("cannot start the text drawing ({})", TTF_GetError());
    return nullptr;
  }
  // Created only after TTF_Init has succeeded, so on each later return the destructor's TTF_Quit
  // balances it.
  std::unique_ptr<TextCache> cache(new TextCache());
  cache->font_file_ = fontFile;
  if (cache->font_file_.empty()) {
    error = "no font found: fontconfig knows no match for \"DejaVu Sans:bold\" (install fonts-dejavu-core)";
    return nullptr;
  }
  // Opening one size proves the file usable; the font stays in fonts_ for later.
  if (!cache->Font(kSizes.front())) {
    error = fmt::format("cannot open the font {} ({})", cache->font_file_, TTF_GetError());
    return nullptr;
  }
  glGenTextures(1, &cache->atlas_);
  glBindTexture(GL_TEXTURE_2D, cache->atlas_);
  const std::vector<unsigned char> empty(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return cache;
}

// Fonts have to be closed before TTF_Quit shuts the library down.
TextCache::~TextCache() {
  if (atlas_) glDeleteTextures(1, &atlas_);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  TTF_Quit();
}

// Opens each size once and keeps it until the destructor. A failed open is not remembered, so the
// next call tries again.
TTF_Font* TextCache::Font(int pixelSize) {
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(font_file_.c_str(), pixelSize);
  if (font) fonts_[pixelSize] = font;
  return font;
}

// Packs texts left to right on horizontal shelves. A text 20 pixels high needs 22 with padding and
// accepts shelves 22 to 33 high, so low texts don't waste tall ones; otherwise a new shelf of
// exactly its height opens below the last.
bool TextCache::Place(int width, int height, int& x, int& y) {
  const int w = width + kPadding;
  const int h = height + kPadding;
  if (w > kAtlasSize || h > kAtlasSize) return false;
  // The first shelf tall enough (but not far too tall) with room left.
  for (Shelf& shelf : shelves_) {
    if (shelf.height >= h && shelf.height <= h + h / 2 && shelf.x + w <= kAtlasSize) {
      x = shelf.x;
      y = shelf.y;
      shelf.x += w;
      return true;
    }
  }
  if (next_shelf_y_ + h > kAtlasSize) return false;
  shelves_.push_back({next_shelf_y_, h, w});
  x = 0;
  y = next_shelf_y_;
  next_shelf_y_ += h;
  return true;
}

// Invalidates every pointer Get has handed out, so it runs only from EndFrame. Fonts and the
// texture itself are kept.
void TextCache::Clear() {
  entries_.clear();
  shelves_.clear();
  next_shelf_y_ = 0;
  full_ = false;
  // Old texts must not show through the padding of new ones.
  const std::vector<unsigned char> empty(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE, empty.data());
}

const TextSprite* TextCache::Get(std::string_view text, float pixelSize, float wrapPixels, TextAlign align) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  const int size = DrawSize(pixelSize);
  // The wrap width grows with the drawn size so lines break where they would at the asked size:
  // 100 pixels at size 30, drawn at 32, become 107. Zero leaves only the newlines.
  const int wrap = wrapPixels > 0 ? static_cast<int>(std::ceil(wrapPixels * static_cast<float>(size) / pixelSize)) : 0;
  // Keyed by the drawn size, not the asked one: without wrapping, 33 and 35 share the sprite drawn
  // at 36.
  const KeyView key{text, size, wrap, static_cast<int>(align)};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.sprite;
  }
  if (full_) return nullptr;
  TTF_Font* font = Font(size);
  if (!font) return nullptr;
  TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                            : TTF_WRAPPED_ALIGN_CENTER);
  // A view need not end in a null byte, which SDL_ttf relies on; the copy also becomes the key.
  const std::string owned(text);
  SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(font, owned.c_str(), SDL_Color{255, 255, 255, 255},
                                                      static_cast<Uint32>(wrap));
  if (!drawn) return nullptr;
  // RGBA32 fixes the byte order in memory whatever the machine's endianness, so alpha is the
  // fourth byte of each pixel.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(drawn);
  if (!rgba) return nullptr;

  int x = 0, y = 0;
  if (!Place(rgba->w, rgba->h, x, y)) {
    full_ = true;
    SDL_FreeSurface(rgba);
    return nullptr;
  }
  // Only the coverage is kept: the alpha of the white glyphs.
  coverage_.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
  for (int row = 0; row < rgba->h; ++row) {
    // Rows are stepped by pitch, as a surface may pad them beyond four bytes per pixel.
    const auto* from = static_cast<const unsigned char*>(rgba->pixels) + row * rgba->pitch;
    for (int col = 0; col < rgba->w; ++col) coverage_[static_cast<std::size_t>(row * rgba->w + col)] = from[col * 4 + 3];
  }
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // Rows are packed without gaps; at the default alignment of 4, a text 37 pixels wide would be
  // read as if its rows were 40 bytes long.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, rgba->w, rgba->h, GL_RED, GL_UNSIGNED_BYTE, coverage_.data());

  Entry entry;
  const float atlas = static_cast<float>(kAtlasSize);
  entry.sprite.texture = atlas_;
  entry.sprite.uv = {static_cast<float>(x) / atlas, static_cast<float>(y) / atlas,
                     static_cast<float>(x + rgba->w) / atlas, static_cast<float>(y + rgba->h) / atlas};
  entry.sprite.width = rgba->w;
  entry.sprite.height = rgba->h;
  entry.sprite.pixelSize = size;
  entry.lastUsed = frame_;
  SDL_FreeSurface(rgba);
  // Map nodes don't move when others are added, so the pointer holds until EndFrame.
  return &entries_.emplace(Key{owned, size, wrap, static_cast<int>(align)}, entry).first->second.sprite;
}

void TextCache::EndFrame() {
  ++frame_;
  if (full_) {
    Clear();
    return;
  }
  std::erase_if(entries_, [&](const auto& item) { return frame_ - item.second.lastUsed > kKeepFrames; });
}

}  // namespace parklot::app
