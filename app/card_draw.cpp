/*
 * Converts boxes and texts from HUD units to screen pixels through the caller's UiPlacement and
 * passes them to the DrawContext; Cover alone works in viewport pixels.
 */
#include "card_draw.h"

namespace parklot::app::card {

void Cover(const DrawContext& ctx, const Viewport& viewport, glm::vec4 colour) {
  QuadStyle style;
  style.colour = colour;
  ctx.ScreenRect({0, 0}, glm::vec2(viewport.width, viewport.height), style);
}

void Rect(const DrawContext& ctx, const UiPlacement& p, const UiBox& box, glm::vec4 colour, QuadShape shape) {
  const glm::vec2 a = p.ToScreen(box.min);
  const glm::vec2 b = p.ToScreen(box.max);
  QuadStyle style;
  style.colour = colour;
  style.shape = shape;
  // The y values are swapped because HUD y runs up and screen y down: box.min lands at the lower
  // left.
  ctx.ScreenRect({a.x, b.y}, {b.x, a.y}, style);
}

void Text(const DrawContext& ctx, const UiPlacement& p, glm::vec2 at, std::string_view text, float size,
          glm::vec4 colour) {
  const glm::vec2 s = p.ToScreen(at);
  // An empty box makes the text centre on the point.
  ctx.ScreenText(text, size * p.scale, s, s, TextAlign::Centre, colour);
}

void Button(const DrawContext& ctx, const UiPlacement& p, const UiBox& box, glm::vec4 colour, std::string_view label) {
  Rect(ctx, p, box, colour, QuadShape::Round);
  Text(ctx, p, (box.min + box.max) * 0.5f, label, 56, kWhite);
}

}  // namespace parklot::app::card
