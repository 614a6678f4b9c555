#include "platform/input.h"

#include "platform/scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace parklot {
namespace {

float Aspect(const Viewport& viewport) {
  return viewport.height > 0 ? static_cast<float>(viewport.width) / static_cast<float>(viewport.height) : 1.0f;
}

// Screen y runs down and viewport y up, hence the flip: in a 540 by 960 window, (270, 240) becomes
// (0.5, 0.75). The floor of 1 keeps an empty window from dividing by zero.
glm::vec2 ToViewport(glm::vec2 screen, const Viewport& viewport) {
  return {screen.x / static_cast<float>(std::max(viewport.width, 1)),
          1.0f - screen.y / static_cast<float>(std::max(viewport.height, 1))};
}

bool LetsTapsThrough(const GameObject& object) {
  const auto* group = object.GetComponent<OpacityGroup>();
  return group && group->enabled() && !group->blocksTaps;
}

// Walks the tree in draw order and keeps the last button under the point: the one drawn on
// top. Switched-off subtrees and subtrees that let taps through are skipped whole.
void TopButton(const GameObject& object, const GameObject& root, glm::vec2 units, Button*& top) {
  if (!object.activeInHierarchy() || object.isDestroyed() || LetsTapsThrough(object)) return;
  if (auto* button = object.GetComponent<Button>(); button && button->enabled()) {
    // Written only on a hit, and children come after their parent, so a later or deeper button
    // replaces an earlier one and a miss leaves it standing.
    if (ElementBox(object, root).Contains(units)) top = button;
  }
  for (const GameObject* child : object.children()) TopButton(*child, root, units, top);
}

// Scale of the element as seen from the root; a root flattened to 0 on an axis gives 0 there
// instead of a division by zero.
glm::vec2 RelativeScale(const GameObject& element, const GameObject& root) {
  const glm::vec3 e = element.lossyScale();
  const glm::vec3 r = root.lossyScale();
  return {r.x != 0 ? e.x / r.x : 0, r.y != 0 ? e.y / r.y : 0};
}

}  // namespace

UiPlacement PlaceHud(const HudLayer& layer, const Viewport& viewport) {
  const float w = static_cast<float>(viewport.width);
  const float h = static_cast<float>(viewport.height);
  UiPlacement placement;
  // The smaller ratio lets the whole layer fit. A 1080 by 1920 layer in a 540 by 960 window gets
  // scale 0.5; with pivot (0, 0) the offset is (-270, -480) and the origin (0, 960), the bottom
  // left corner.
  placement.scale = std::min(w / layer.size.x, h / layer.size.y);
  // The layer's rectangle is centred in the window; its pivot is where its units start.
  const glm::vec2 offset = (layer.pivot - glm::vec2(0.5f)) * layer.size * placement.scale;
  placement.origin = {w * 0.5f + offset.x, h * 0.5f - offset.y};
  return placement;
}

std::optional<CanvasPlacement> PlaceCanvas(const WorldCanvas& canvas, const Camera& camera, const Viewport& viewport) {
  return CanvasPlacer(camera, viewport).Place(canvas);
}

// Works out once what depends on camera and viewport alone, so that many canvases can share it. A
// new placer is needed after either changes.
CanvasPlacer::CanvasPlacer(const Camera& camera, const Viewport& viewport)
    : matrices_(camera.Matrices(Aspect(viewport))),
      width_(static_cast<float>(viewport.width)),
      height_(static_cast<float>(viewport.height)),
      near_(camera.nearPlane),
      orthographic_(camera.orthographic),
      ortho_pixels_per_unit_(height_ / (2 * camera.orthographicSize)),
      half_view_tangent_(std::tan(glm::radians(camera.fieldOfView) * 0.5f)) {}

std::optional<CanvasPlacement> CanvasPlacer::Place(const WorldCanvas& canvas) const {
  const GameObject& object = canvas.gameObject();
  return Place(canvas, object.position(), object.lossyScale().x);
}

std::optional<CanvasPlacement> CanvasPlacer::Place(const WorldCanvas& canvas, const glm::vec3& position,
                                                   float lossy_scale_x) const {
  const glm::vec3 at = matrices_.WorldToViewportPoint(position);
  if (at.z <= near_) return std::nullopt;
  // In perspective the view is 2 * z * tangent units high at depth z: 960 pixels, a 90 degree
  // field and depth 10 give 960 / 20 = 48 pixels per unit. An orthographic view has the same
  // figure at any depth.
  const float pixels_per_world_unit = orthographic_ ? ortho_pixels_per_unit_ : height_ / (2 * at.z * half_view_tangent_);
  CanvasPlacement out;
  out.depth = at.z;
  out.placement.origin = {at.x * width_, (1 - at.y) * height_};
  out.placement.scale = canvas.worldUnitsPerUnit * lossy_scale_x * pixels_per_world_unit;
  return out;
}

bool CanvasPlacer::SameAs(const CanvasPlacer& other) const {
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
  return same(matrices_.view, other.matrices_.view) && same(matrices_.projection, other.matrices_.projection) &&
         same(width_, other.width_) && same(height_, other.height_) && same(near_, other.near_) &&
         orthographic_ == other.orthographic_ && same(ortho_pixels_per_unit_, other.ortho_pixels_per_unit_) &&
         same(half_view_tangent_, other.half_view_tangent_);
}

UiBox ElementBox(const GameObject& element, const GameObject& root) {
  const glm::vec2 pivot_at = glm::vec2(root.InverseTransformPoint(element.position()));
  const auto* rect = element.GetComponent<UiRect>();
  if (!rect) return {pivot_at, pivot_at};
  const glm::vec2 size = rect->size * RelativeScale(element, root);
  UiBox box;
  // The pivot is a fraction of the size: 100 by 40 with pivot (0.5, 0.5) around (0, 0) runs from
  // (-50, -20) to (50, 20).
  box.min = pivot_at - size * rect->pivot;
  box.max = box.min + size;
  // A negative scale mirrors the element; the box stays the same area of the screen.
  return {glm::min(box.min, box.max), glm::max(box.min, box.max)};
}

namespace {

// A child's matrix in the root's space, from its parent's: one expression, so every path that
// measures an element gets the same bits.
glm::mat4 InRoot(const glm::mat4& parent_in_root, const glm::vec3& position, const glm::quat& rotation,
                 const glm::vec3& scale) {
  return parent_in_root * glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation) *
         glm::scale(glm::mat4(1), scale);
}

UiBox RectBox(const glm::mat4& in_root, glm::vec3 scale, glm::vec2 rect_size, glm::vec2 rect_pivot) {
  const glm::vec2 pivot_at(in_root[3]);
  const glm::vec2 size = rect_size * glm::vec2(scale);
  const glm::vec2 corner = pivot_at - size * rect_pivot;
  // A negative scale mirrors the element; the box stays the same area of the screen.
  return {glm::min(corner, corner + size), glm::max(corner, corner + size)};
}

// Adds `b` to the union `box`; the first box taken is kept as it is.
void Unite(UiBox& box, bool& any, const UiBox& b) {
  box = any ? UiBox{glm::min(box.min, b.min), glm::max(box.max, b.max)} : b;
  any = true;
}

bool HasNaN(const UiBox& b) { return b.min != b.min || b.max != b.max; }

// The shown elements below `object`, whose matrix in the root's space is `in_root` and whose
// scale against the root's is `scale`. Worked out from local transforms alone, so nothing above
// the root enters: where the car that carries it stands changes no bit of the answer.
void Extent(const GameObject& object, const glm::mat4& in_root, glm::vec3 scale, UiBox& box, bool& any) {
  for (const GameObject* child : object.children()) {
    if (!child->activeSelf()) continue;
    const glm::mat4 child_in_root = InRoot(in_root, child->localPosition(), child->localRotation(), child->localScale());
    const glm::vec3 child_scale = scale * child->localScale();
    if (const auto* rect = child->GetComponent<UiRect>()) Unite(box, any, RectBox(child_in_root, child_scale, rect->size, rect->pivot));
    Extent(*child, child_in_root, child_scale, box, any);
  }
}

// Compares bytes, not values, so V must have no padding. 0 and -0 count as different, which costs
// a fresh measurement at worst.
template <typename V>
bool SameBits(const V& a, const V& b) {
  return std::memcmp(&a, &b, sizeof(V)) == 0;
}

}  // namespace

std::optional<UiBox> CanvasExtent(const GameObject& root) {
  if (!root.activeInHierarchy()) return std::nullopt;
  UiBox box;
  bool any = false;
  Extent(root, glm::mat4(1), glm::vec3(1), box, any);
  if (!any) return std::nullopt;
  return box;
}

// The union of boxes is taken element by element in walk order; a kept node holds the union
// over its own subtree, which is a run of that order. min and max keep the earlier of two
// equal values (so +0 and -0 keep their order too), which makes the union of runs the union
// of their elements to the bit, as long as no value is NaN.
std::optional<UiBox> KeptCanvasExtent::Of(const GameObject& root) {
  const bool active = root.activeInHierarchy();
  root_scale_ = root.lossyScale();
  if (valid_ && root.id() == root_id_ && active == active_) {
    if (!active) return extent_;
    // Nothing below was destroyed while the root saw no change, so every kept rectangle is alive.
    if (!root.ChangedBelowSince(seen_)) {
      if (RectsSame(0, nodes_.size())) return extent_;
    }
    if (!nan_) {
      const std::uint64_t seen = root.WatchBelow();
      std::size_t i = 0;
      UiBox box;
      bool any = false;
      if (Refresh(root, glm::mat4(1), glm::vec3(1), false, i, box, any) && i == nodes_.size()) {
        seen_ = seen;
        extent_ = any ? std::optional<UiBox>(box) : std::nullopt;
        return extent_;
      }
    }
  }
  Rebuild(root);
  return extent_;
}

bool KeptCanvasExtent::RectsSame(std::size_t from, std::size_t to) const {
  for (std::size_t k = from; k < to; ++k) {
    const Node& n = nodes_[k];
    if (n.rect && (!SameBits(n.size, n.rect->size) || !SameBits(n.pivot, n.rect->pivot))) return false;
  }
  return true;
}

void KeptCanvasExtent::Rebuild(const GameObject& root) {
  root_id_ = root.id();
  seen_ = root.WatchBelow();
  valid_ = true;
  active_ = root.activeInHierarchy();
  nan_ = false;
  nodes_.clear();
  // Room for a small canvas whole (a car's overlay with every badge shown), so a badge shown
  // for the first time in the middle of play is measured without the list growing.
  constexpr std::size_t kLeastNodes = 32;
  if (nodes_.capacity() < kLeastNodes) nodes_.reserve(kLeastNodes);
  extent_ = std::nullopt;
  if (!active_) return;
  UiBox box;
  bool any = false;
  Build(root, glm::mat4(1), glm::vec3(1), box, any);
  if (any) extent_ = box;
}

// Measures every shown element below `object` afresh. `flat` is the union taken one element
// at a time, in walk order, which is what the answer is whatever the nodes hold.
void KeptCanvasExtent::Build(const GameObject& object, const glm::mat4& in_root, glm::vec3 scale, UiBox& flat,
                             bool& flat_any) {
  for (const GameObject* child : object.children()) {
    if (!child->activeSelf()) continue;
    const std::size_t at = nodes_.size();
    Node& n = nodes_.emplace_back();
    n.id = child->id();
    n.rect = child->GetComponent<UiRect>();
    n.position = child->localPosition();
    n.rotation = child->localRotation();
    n.scale = child->localScale();
    n.inRoot = InRoot(in_root, n.position, n.rotation, n.scale);
    n.scaleInRoot = scale * n.scale;
    n.any = n.rect != nullptr;
    if (n.rect) {
      n.size = n.rect->size;
      n.pivot = n.rect->pivot;
      n.own = RectBox(n.inRoot, n.scaleInRoot, n.size, n.pivot);
      n.box = n.own;
      nan_ = nan_ || HasNaN(n.own);
      Unite(flat, flat_any, n.own);
    }
    // The vector may move while the subtree is measured: the node is found again by its place.
    const glm::mat4 child_in_root = n.inRoot;
    const glm::vec3 child_scale = n.scaleInRoot;
    Build(*child, child_in_root, child_scale, flat, flat_any);
    Node& done = nodes_[at];
    done.end = static_cast<std::uint32_t>(nodes_.size());
    for (std::size_t k = at + 1; k < done.end; k = nodes_[k].end) {
      if (nodes_[k].any) Unite(done.box, done.any, nodes_[k].box);
    }
  }
}

// Brings the nodes of `parent`'s shown children, from nodes_[i] on, up to date and adds their
// unions to `box`. `moved` says the parent's matrix in the root's space changed. False when the
// children are no longer those the nodes were made from, or a NaN turned up: then the whole
// tree is measured again.
bool KeptCanvasExtent::Refresh(const GameObject& parent, const glm::mat4& in_root, glm::vec3 scale, bool moved,
                               std::size_t& i, UiBox& box, bool& any) {
  for (const GameObject* child : parent.children()) {
    if (!child->activeSelf()) continue;
    if (i >= nodes_.size()) return false;
    Node& n = nodes_[i];
    const UiRect* rect = child->GetComponent<UiRect>();
    if (n.id != child->id() || n.rect != rect) return false;
    const std::size_t end = n.end;
    const glm::quat& rotation = child->localRotation();
    const bool self_moved = moved || !SameBits(n.position, child->localPosition()) || !SameBits(n.rotation, rotation) ||
                            !SameBits(n.scale, child->localScale());
    const bool reshaped = rect && (!SameBits(n.size, rect->size) || !SameBits(n.pivot, rect->pivot));
    // Nothing below a child that saw no change was destroyed, so its kept rectangles are alive.
    if (!self_moved && !reshaped && !child->ChangedBelowSince(seen_) && RectsSame(i + 1, end)) {
      if (n.any) Unite(box, any, n.box);
      i = end;
      continue;
    }
    if (self_moved) {
      n.position = child->localPosition();
      n.rotation = rotation;
      n.scale = child->localScale();
      n.inRoot = InRoot(in_root, n.position, n.rotation, n.scale);
      n.scaleInRoot = scale * n.scale;
    }
    if (rect && (self_moved || reshaped)) {
      n.size = rect->size;
      n.pivot = rect->pivot;
      n.own = RectBox(n.inRoot, n.scaleInRoot, n.size, n.pivot);
      if (HasNaN(n.own)) return false;
    }
    n.any = rect != nullptr;
    if (rect) n.box = n.own;
    ++i;
    if (!Refresh(*child, n.inRoot, n.scaleInRoot, self_moved, i, n.box, n.any) || i != end) return false;
    if (n.any) Unite(box, any, n.box);
  }
  return true;
}

Button* HudButtonAt(const Scene& scene, const Viewport& viewport, glm::vec2 screen) {
  Button* top = nullptr;
  // A scene nearly always has one layer, which the index gives at once. With more, the order
  // they are drawn in (roots in order, each depth first) decides which one is on top.
  const HudLayer* only = nullptr;
  int layers = 0;
  for (const HudLayer* layer : scene.Each<HudLayer>(false)) {
    if (!layer->enabled()) continue;
    only = layer;
    ++layers;
  }
  if (layers <= 1) {
    if (only) TopButton(only->gameObject(), only->gameObject(), PlaceHud(*only, viewport).ToUnits(screen), top);
    return top;
  }
  for (const GameObject* root : scene.Roots()) {
    if (!root->activeInHierarchy()) continue;
    for (const HudLayer* layer : root->GetComponentsInChildren<HudLayer>()) {
      if (!layer->enabled()) continue;
      const GameObject& layer_object = layer->gameObject();
      TopButton(layer_object, layer_object, PlaceHud(*layer, viewport).ToUnits(screen), top);
    }
  }
  return top;
}

Button* CanvasButtonAt(const Scene& scene, const Viewport& viewport, glm::vec2 screen) {
  const Camera* camera = Camera::Main(scene);
  if (!camera) return nullptr;
  Button* best = nullptr;
  float best_depth = std::numeric_limits<float>::max();
  for (const WorldCanvas* canvas : scene.Each<WorldCanvas>(false)) {
    if (!canvas->enabled()) continue;
    const auto placed = PlaceCanvas(*canvas, *camera, viewport);
    // Only a canvas nearer than the best hit is searched; at equal depth the first found stays.
    // Since `best_depth` moves on a hit alone, a near canvas with no button under the point does
    // not hide one behind it.
    if (!placed || placed->depth >= best_depth) continue;
    Button* top = nullptr;
    const GameObject& object = canvas->gameObject();
    TopButton(object, object, placed->placement.ToUnits(screen), top);
    if (top) {
      best = top;
      best_depth = placed->depth;
    }
  }
  return best;
}

GameObject* ColliderAt(const Scene& scene, const Viewport& viewport, glm::vec2 screen) {
  const Camera* camera = Camera::Main(scene);
  if (!camera) return nullptr;
  const Ray ray = camera->ViewportPointToRay(ToViewport(screen, viewport), Aspect(viewport));
  GameObject* nearest = nullptr;
  float nearest_distance = std::numeric_limits<float>::max();
  for (BoxCollider* collider : scene.Each<BoxCollider>(false)) {
    if (!collider->enabled()) continue;
    if (const auto distance = collider->Raycast(ray); distance && *distance < nearest_distance) {
      nearest_distance = *distance;
      nearest = &collider->gameObject();
    }
  }
  return nearest;
}

// The order decides, not depth: a canvas button wins even when a collider stands in front of it.
TapHit ResolveTap(const Scene& scene, const Viewport& viewport, glm::vec2 screen) {
  TapHit hit;
  if (Button* button = HudButtonAt(scene, viewport, screen)) {
    hit.kind = TapHit::Kind::Button;
    hit.button = button;
  } else if (Button* on_canvas = CanvasButtonAt(scene, viewport, screen)) {
    hit.kind = TapHit::Kind::Button;
    hit.button = on_canvas;
  } else if (GameObject* object = ColliderAt(scene, viewport, screen)) {
    hit.kind = TapHit::Kind::Collider;
    hit.object = object;
  }
  return hit;
}

void InstallTapResolver(Host& host) {
  // Scene and viewport are fetched at each tap, so the resolver stays good across scene loads and
  // resizes. It holds by reference the same host that keeps it.
  host.SetTapResolver([&host](glm::vec2 screen) -> GameObject* {
    const TapHit hit = ResolveTap(host.scene(), host.viewport(), screen);
    if (hit.kind == TapHit::Kind::Button) {
      hit.button->Click();
      // Null tells the host that the tap is used up, so no object gets OnTapped for it.
      return nullptr;
    }
    return hit.object;
  });
}

}  // namespace parklot
