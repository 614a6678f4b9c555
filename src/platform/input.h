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

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <vector>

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

// PlaceCanvas for many canvases under one camera: what only the camera and the window decide
// is worked out once. Its placements are PlaceCanvas's to the bit.
class CanvasPlacer {
 public:
  CanvasPlacer(const Camera& camera, const Viewport& viewport);
  std::optional<CanvasPlacement> Place(const WorldCanvas& canvas) const;
  // For a canvas whose object's position and lossy scale the caller already holds.
  std::optional<CanvasPlacement> Place(const WorldCanvas& canvas, const glm::vec3& position, float lossy_scale_x) const;
  const CameraMatrices& matrices() const { return matrices_; }
  // Whether the two place every canvas alike: all they are made of is the same to the bit.
  bool SameAs(const CanvasPlacer& other) const;

 private:
  CameraMatrices matrices_;
  float width_, height_;
  float near_;
  bool orthographic_;
  float ortho_pixels_per_unit_;  // for an orthographic camera
  float half_view_tangent_;      // for a perspective one
};

// The element's rectangle (its UiRect, or a point without one) relative to `root`, which is
// the object of its HUD layer or world canvas; scales between them apply.
UiBox ElementBox(const GameObject& element, const GameObject& root);

// The union of the rectangles of the shown elements below `root` (the root's own rectangle
// left out), in the root's units, as ElementBox measures them but from the local transforms
// below the root alone; nothing when none shows.
std::optional<UiBox> CanvasExtent(const GameObject& root);

// CanvasExtent of one root, kept between calls: it is worked out again only when something it
// is made from may have changed. It is made from the local transforms below the root alone,
// of which the object model tells every change (GameObject::ChangedBelowSince), from the sizes
// and pivots of the rectangles, which are compared bit for bit, and from whether the root is
// shown; so a kept answer is always the one it would give now, wherever the root is carried.
// When something below changed, only the elements that changed (and those below them) are
// measured again: a badge that pulses every frame leaves its neighbours' boxes as they were.
class KeptCanvasExtent {
 public:
  std::optional<UiBox> Of(const GameObject& root);
  // The root's lossy scale as the last call read it.
  glm::vec3 rootScale() const { return root_scale_; }

  // One shown element below the root, as it was last measured; they are kept in walk order.
  struct Node {
    std::uint64_t id;     // the object's
    const UiRect* rect;   // its rectangle, or null when it has none
    glm::vec3 position;   // its local transform as read
    glm::quat rotation;
    glm::vec3 scale;
    glm::vec2 size;       // its rectangle's, as read
    glm::vec2 pivot;
    glm::mat4 inRoot;     // its matrix in the root's space
    glm::vec3 scaleInRoot;
    UiBox own;            // its own rectangle in the root's units
    UiBox box;            // the union of its own and of all below it, in walk order
    bool any;             // whether there is anything in `box`
    std::uint32_t end;    // one past the last node below it
  };

 private:
  void Rebuild(const GameObject& root);
  void Build(const GameObject& object, const glm::mat4& in_root, glm::vec3 scale, UiBox& flat, bool& flat_any);
  bool Refresh(const GameObject& parent, const glm::mat4& in_root, glm::vec3 scale, bool moved, std::size_t& i,
               UiBox& box, bool& any);
  bool RectsSame(std::size_t from, std::size_t to) const;

  std::uint64_t root_id_ = 0;  // an object made later at the same address is another root
  std::uint64_t seen_ = 0;
  bool valid_ = false;
  bool active_ = false;
  // A NaN in a rectangle makes the union hang on the order it is taken in; then every change
  // is measured from the top, in walk order.
  bool nan_ = false;
  glm::vec3 root_scale_{0};
  std::vector<Node> nodes_;
  std::optional<UiBox> extent_;
};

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
