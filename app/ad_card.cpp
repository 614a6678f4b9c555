#include "ad_card.h"

#include "draw_context.h"

#include "platform/input.h"

#include <fmt/format.h>

#include <cmath>

namespace parklot::app {
namespace {

// In HUD units, placed like the HUD.
constexpr glm::vec2 kCardSize{860, 1100};
constexpr glm::vec2 kCloseAt{0, -380};
constexpr glm::vec2 kCloseSize{420, 130};

UiBox Box(glm::vec2 centre, glm::vec2 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }

void Rect(const DrawContext& ctx, const UiPlacement& p, const UiBox& box, glm::vec4 colour, QuadShape shape) {
  const glm::vec2 a = p.ToScreen(box.min);
  const glm::vec2 b = p.ToScreen(box.max);
  QuadStyle style;
  style.colour = colour;
  style.shape = shape;
  ctx.ScreenRect({a.x, b.y}, {b.x, a.y}, style);
}

void Text(const DrawContext& ctx, const UiPlacement& p, glm::vec2 at, std::string_view text, float size,
          glm::vec4 colour) {
  const glm::vec2 s = p.ToScreen(at);
  ctx.ScreenText(text, size * p.scale, s, s, TextAlign::Centre, colour);
}

}  // namespace

AdCard::AdCard(Host& host) : host_(host) {}

LocalAdLayer* AdCard::layer() const { return dynamic_cast<LocalAdLayer*>(host_.Find<AdLayer>()); }

bool AdCard::showing() const {
  const LocalAdLayer* ads = layer();
  return ads && ads->shown().has_value();
}

bool AdCard::Tap(glm::vec2 screen, const Viewport& viewport) {
  LocalAdLayer* ads = layer();
  if (!ads || !ads->shown()) return false;
  const UiPlacement p = PlaceHud(HudLayer{}, viewport);
  if (ads->shown()->mayClose && Box(kCloseAt, kCloseSize).Contains(p.ToUnits(screen))) ads->Close();
  return true;
}

void AdCard::Draw(const DrawContext& ctx, const Viewport& viewport) const {
  const LocalAdLayer* ads = layer();
  if (!ads || !ads->shown()) return;
  const ShownAdvert& ad = *ads->shown();
  const UiPlacement p = PlaceHud(HudLayer{}, viewport);
  const glm::vec4 white{1, 1, 1, 1};

  QuadStyle cover;
  cover.colour = {0.02f, 0.02f, 0.04f, 0.94f};
  ctx.ScreenRect({0, 0}, glm::vec2(viewport.width, viewport.height), cover);
  Rect(ctx, p, Box({0, 0}, kCardSize), {0.16f, 0.22f, 0.42f, 1}, QuadShape::Round);
  Text(ctx, p, {0, 420}, ad.kind == AdKind::Rewarded ? "REWARDED ADVERT" : "ADVERT", 70, white);
  Text(ctx, p, {0, 300}, "a local stand-in: nothing is fetched", 36, {0.8f, 0.85f, 1, 1});
  Rect(ctx, p, Box({0, 60}, {260, 260}), {1, 1, 1, 0.12f}, QuadShape::Circle);
  const int seconds = static_cast<int>(std::ceil(ad.secondsLeft));
  Text(ctx, p, {0, 60}, seconds > 0 ? std::to_string(seconds) : "\u2713", 120, white);
  Text(ctx, p, {0, -160}, seconds > 0 ? fmt::format("ends in {} s", seconds) : "done", 44, {0.8f, 0.85f, 1, 1});
  if (ad.mayClose) {
    Rect(ctx, p, Box(kCloseAt, kCloseSize), {0.92f, 0.3f, 0.25f, 1}, QuadShape::Round);
    Text(ctx, p, kCloseAt, "CLOSE \u2715", 56, white);
  }
  ctx.quads.Flush();
}

}  // namespace parklot::app
