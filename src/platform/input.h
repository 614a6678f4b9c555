#pragma once
// Where a tap on the screen lands, and where UI elements sit on the screen. The front end
// draws with the same placements, so what the player sees is what the tap hits.
//
// A tap is tried, in this order:
//   1. buttons on the HUD (the HUD is 1080 x 1920 units, scaled to the window keeping its
//      aspect and centred), the topmost first: the last in draw (hierarchy) order;
//   2. buttons on world overlays (WorldCanvas), which face the camera at the projected
//      position of their canvas; nearer overlays lie on top of farther ones;
//   3. the nearest box collider on the camera's ray through the point.
// A button under the point takes the tap even when it cannot be clicked (not interactable,
// or inside a group that is not); only a group with blocksTaps off lets taps through its
// subtree. Screen points are pixels with the origin at the top left.

#include "platform/host.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <glm/vec2.hpp>

#include <optional>

namespace parklot {

// Maps an element tree's units (y up, origin at the root's pivot) to screen pixels.
struct UiPlacement {
  glm::vec2 origin{0};  // the root's pivot on the screen
  float scale = 1;      // pixels per unit

  glm::vec2 ToScreen(glm::vec2 units) const { return {origin.x + units.x * scale, origin.y - units.y * scale}; }
  glm::vec2 ToUnits(glm::vec2 screen) const { return {(screen.x - origin.x) / scale, (origin.y - screen.y) / scale}; }
};

// An element's rectangle in the units of the root it belongs to (HUD layer or world canvas).
struct UiBox {
  glm::vec2 min{0};
  glm::vec2 max{0};
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

UiPlacement PlaceHud(const HudLayer& layer, const Viewport& viewport);

// Where a world overlay shows, or nothing when its canvas is behind the camera. `depth` is
// the distance along the view, for drawing the far ones first.
struct CanvasPlacement {
  UiPlacement placement;
  float depth = 0;
};
std::optional<CanvasPlacement> PlaceCanvas(const WorldCanvas& canvas, const Camera& camera, const Viewport& viewport);

// The element's rectangle (its UiRect, or a point without one) relative to `root`, which is
// the object of its HUD layer or world canvas; scales between them apply.
UiBox ElementBox(const GameObject& element, const GameObject& root);

struct TapHit {
  enum class Kind { Nothing, Button, Collider };
  Kind kind = Kind::Nothing;
  Button* button = nullptr;     // for Kind::Button
  GameObject* object = nullptr; // for Kind::Collider
};

// The topmost button of the HUD layers under the point, clickable or not.
Button* HudButtonAt(const Scene& scene, const Viewport& viewport, glm::vec2 screen);
// The topmost button of the world overlays under the point, clickable or not.
Button* CanvasButtonAt(const Scene& scene, const Viewport& viewport, glm::vec2 screen);
// The object of the nearest enabled box collider on the main camera's ray through the point.
GameObject* ColliderAt(const Scene& scene, const Viewport& viewport, glm::vec2 screen);

TapHit ResolveTap(const Scene& scene, const Viewport& viewport, glm::vec2 screen);

// Makes the host resolve screen taps this way: a button hit is clicked (when it can be) and
// goes no further; a collider hit reaches the components of its object.
void InstallTapResolver(Host& host);

}  // namespace parklot
