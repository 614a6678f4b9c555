#pragma once
// Text for the renderer: SDL2_ttf draws each distinct text once, in the font fontconfig
// finds for "DejaVu Sans:bold", into one shared atlas texture, where it stays while frames
// use it. Glyphs are white coverage; the renderer tints them.
//
// Texts are drawn at a few fixed pixel sizes and scaled from the nearest larger one, so a
// text that grows in a tween does not fill the atlas with a size per frame. One atlas of one
// format keeps a software renderer from compiling a shader for every text's texture. When the
// atlas is full it is emptied between two frames and refilled with what is drawn next.

#include "platform/ui.h"

#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace parklot::app {

struct TextSprite {
  GLuint texture = 0;
  glm::vec4 uv{0};  // u0, v0 (top), u1, v1 (bottom) in the atlas
  int width = 0;    // pixels
  int height = 0;
  int pixelSize = 0;  // the size it was drawn at
};

class TextCache {
 public:
  static constexpr int kAtlasSize = 1024;

  // The file fontconfig finds for "DejaVu Sans:bold", empty when it finds none. It needs no GL
  // context, so the game looks it up while its window opens.
  static std::string FindFontFile();
  // Nothing when there is no font file or it cannot be opened; `error` says why. Needs a GL
  // context.
  static std::unique_ptr<TextCache> Open(const std::string& fontFile, std::string& error);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The text drawn at no less than `pixelSize`; lines break at newlines, and also at
  // `wrapPixels` (measured at `pixelSize`) when that is above 0. Null for an empty text, one
  // the font cannot draw, or one that does not fit in what is left of the atlas this frame.
  const TextSprite* Get(std::string_view text, float pixelSize, float wrapPixels, TextAlign align);

  // Lets go of texts no frame has asked for in a while; empties a full atlas.
  void EndFrame();

  const std::string& fontFile() const { return font_file_; }
  GLuint atlas() const { return atlas_; }

 private:
  TextCache() = default;
  TTF_Font* Font(int pixelSize);
  bool Place(int width, int height, int& x, int& y);
  void Clear();

  struct Entry {
    TextSprite sprite;
    std::uint64_t lastUsed = 0;
  };
  struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;
  };
  // Texts are looked up by view, so a text drawn again costs no copy of it.
  struct Key {
    std::string text;
    int size;
    int wrap;
    int align;
  };
  struct KeyView {
    std::string_view text;
    int size;
    int wrap;
    int align;
  };
  struct KeyLess {
    using is_transparent = void;
    static KeyView View(const Key& k) { return {k.text, k.size, k.wrap, k.align}; }
    static KeyView View(const KeyView& k) { return k; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      const KeyView x = View(a);
      const KeyView y = View(b);
      return std::tie(x.size, x.wrap, x.align, x.text) < std::tie(y.size, y.wrap, y.align, y.text);
    }
  };

  std::string font_file_;
  std::map<int, TTF_Font*> fonts_;
  std::map<Key, Entry, KeyLess> entries_;
  std::vector<unsigned char> coverage_;  // one text's pixels on their way to the atlas
  std::vector<Shelf> shelves_;
  int next_shelf_y_ = 0;
  bool full_ = false;
  GLuint atlas_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace parklot::app
