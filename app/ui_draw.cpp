// The UI passes: HUD layers and world overlays, drawn from the UI model in hierarchy order
// with the same placements that taps are resolved with.

#include "draw_context.h"

#include "platform/input.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <limits>

namespace parklot::app {
namespace {

// Compared with the product of the opacity groups from the root down, not with an element's own
// colour: a group at 0.03 inside one at 0.05 gives 0.0015, so that subtree is skipped.
constexpr float kHidden = 0.002f;

QuadFill FillOf(FillMethod method) {
  switch (method) {
    case FillMethod::None: return QuadFill::None;
    case FillMethod::Horizontal: return QuadFill::Horizontal;
    case FillMethod::Vertical: return QuadFill::Vertical;
    case FillMethod::Radial: return QuadFill::Radial;
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new one is not handled.
  return QuadFill::None;
}

// Divides the root's own scale out of the element's: a root at 0.01 with an element at 0.02 gives
// 2. A mirrored element counts as upright, and a root of zero height gives 0, which makes
// ScreenText drop the label.
float RelativeHeight(const GameObject& element, const GameObject& root) {
  const float r = root.lossyScale().y;
  return r != 0 ? std::abs(element.lossyScale().y / r) : 0;
}

// `drawn`, when given, grows round every rectangle drawn.
void DrawTree(const DrawContext& ctx, const GameObject& object, const GameObject& root, const UiPlacement& placement,
              float alpha, UiBox* drawn = nullptr) {
  // Returning here leaves out the children too.
  if (!object.activeInHierarchy() || object.isDestroyed()) return;
  if (const auto* group = object.GetComponent<OpacityGroup>(); group && group->enabled()) {
    // `alpha` is this call's own copy, so a group dims its subtree but not its siblings. The clamp
    // keeps every factor at 1 or less, so no child can be more opaque than the cut-off below
    // allows.
    alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  }
  if (alpha <= kHidden) return;

  const UiBox box = ElementBox(object, root);
  const glm::vec2 a = placement.ToScreen(box.min);
  const glm::vec2 b = placement.ToScreen(box.max);
  // The box's y grows upward and the screen's downward, so the y values swap corners: a = (10, 90)
  // and b = (50, 20) give min (10, 20) and max (50, 90).
  const glm::vec2 min(a.x, b.y);
  const glm::vec2 max(b.x, a.y);

  if (const auto* image = object.GetComponent<Image>(); image && image->enabled()) {
    QuadStyle style;
    style.colour = image->colour;
    style.colour.a *= alpha;
    style.shape = ShapeOfSprite(image->sprite);
    style.fill = FillOf(image->fillMethod);
    style.fillAmount = std::clamp(image->fillAmount, 0.0f, 1.0f);
    if (max.x > min.x && max.y > min.y) {
      ctx.ScreenRect(min, max, style);
      // Takes the image's whole rectangle, even when its fill shows only part of it; labels do not
      // grow it.
      if (drawn) *drawn = {glm::min(drawn->min, min), glm::max(drawn->max, max)};
    }
  }
  if (const auto* label = object.GetComponent<Label>(); label && label->enabled()) {
    glm::vec4 colour = label->colour;
    colour.a *= alpha;
    const float pixels = label->fontSize * placement.scale * RelativeHeight(object, root);
    ctx.ScreenText(label->text, pixels, min, max, label->align, colour);
  }
  // Children come after their parent's image and label, so they lie over both.
  for (const GameObject* child : object.children()) DrawTree(ctx, *child, root, placement, alpha, drawn);
}

}  // namespace

void DrawContext::ScreenRect(glm::vec2 min, glm::vec2 max, const QuadStyle& style) const {
  // Texture coordinates start at the bottom left; screen pixels count down from the top. On
  // the near plane, so the depth test always passes: the screen lies over the whole world.
  const glm::vec4 corners[4] = {screen * glm::vec4(min.x, max.y, -1, 1), screen * glm::vec4(max.x, max.y, -1, 1),
                                screen * glm::vec4(max.x, min.y, -1, 1), screen * glm::vec4(min.x, min.y, -1, 1)};
  // Fills follow the size in screen pixels, so whatever size the caller set is replaced.
  QuadStyle sized = style;
  sized.size = max - min;
  quads.Add(corners, sized);
}

void DrawContext::ScreenText(std::string_view content, float pixelSize, glm::vec2 min, glm::vec2 max,
                             TextAlign align, glm::vec4 colour) const {
  if (content.empty() || pixelSize < 1 || colour.a <= 0) return;
  // A box no wider than one pixel turns wrapping off instead of breaking the text at every glyph.
  const float wrap = max.x - min.x > 1 ? max.x - min.x : 0;
  const TextSprite* texture = text.Get(content, pixelSize, wrap, align);
  if (!texture) return;
  // The cache draws at the requested size or larger, so this only shrinks: 30 asked and 40 drawn
  // gives 0.75, and a texture 200 wide covers 150 pixels.
  const float scale = pixelSize / static_cast<float>(texture->pixelSize);
  const glm::vec2 size = glm::vec2(texture->width, texture->height) * scale;
  const float centre_y = (min.y + max.y) * 0.5f;
  float left = (min.x + max.x - size.x) * 0.5f;
  if (align == TextAlign::Left) left = min.x;
  if (align == TextAlign::Right) left = max.x - size.x;
  QuadStyle style;
  style.colour = colour;
  style.shape = QuadShape::Text;
  style.texture = texture->texture;
  style.uv = texture->uv;
  ScreenRect({left, centre_y - size.y * 0.5f}, {left + size.x, centre_y + size.y * 0.5f}, style);
}

void DrawCanvases(const DrawContext& ctx, DrawList& list, const Camera& camera, const Viewport& viewport) {
  auto& placed = list.placed;
  placed.clear();
  for (const WorldCanvas* canvas : list.canvases) {
    // The order is the count placed so far, which keeps ties in the sort below in list order.
    if (auto where = PlaceCanvas(*canvas, camera, viewport)) placed.push_back({canvas, *where, placed.size()});
  }
  // The farthest first; among equals the hierarchy's order (std::sort needs no buffer, unlike
  // std::stable_sort).
  std::sort(placed.begin(), placed.end(), [](const DrawList::PlacedCanvas& a, const DrawList::PlacedCanvas& b) {
    if (a.where.depth != b.where.depth) return a.where.depth > b.where.depth;
    return a.order < b.order;
  });
  for (const DrawList::PlacedCanvas& p : placed) {
    const GameObject& root = p.canvas->gameObject();
    if (!list.noteDrawn) {
      DrawTree(ctx, root, root, p.where.placement, 1);
      continue;
    }
    // Starts inside out, so the first rectangle replaces both corners; if nothing is drawn it
    // stays so, and the check below records no entry.
    UiBox drawn{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
    DrawTree(ctx, root, root, p.where.placement, 1, &drawn);
    if (drawn.min.x <= drawn.max.x) list.drawnCanvases.push_back({&root, drawn.min, drawn.max});
  }
  ctx.quads.Flush();
}

void DrawHuds(const DrawContext& ctx, const DrawList& list, const Viewport& viewport) {
  for (const HudLayer* hud : list.huds) {
    const GameObject& root = hud->gameObject();
    DrawTree(ctx, root, root, PlaceHud(*hud, viewport), 1);
  }
  ctx.quads.Flush();
}

}  // namespace parklot::app
