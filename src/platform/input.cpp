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
    if (ElementBox(object, root).Contains(units)) top = button;
  }
  for (const GameObject* child : object.children()) TopButton(*child, root, units, top);
}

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
  placement.scale = std::min(w / layer.size.x, h / layer.size.y);
  // The layer's rectangle is centred in the window; its pivot is where its units start.
  const glm::vec2 offset = (layer.pivot - glm::vec2(0.5f)) * layer.size * placement.scale;
  placement.origin = {w * 0.5f + offset.x, h * 0.5f - offset.y};
  return placement;
}

std::optional<CanvasPlacement> PlaceCanvas(const WorldCanvas& canvas, const Camera& camera, const Viewport& viewport) {
  return CanvasPlacer(camera, viewport).Place(canvas);
}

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
  const float pixels_per_world_unit = orthographic_ ? ortho_pixels_per_unit_ : height_ / (2 * at.z * half_view_tangent_);
  CanvasPlacement out;
  out.depth = at.z;
  out.placement.origin = {at.x * width_, (1 - at.y) * height_};
  out.placement.scale = canvas.worldUnitsPerUnit * lossy_scale_x * pixels_per_world_unit;
  return out;
}

UiBox ElementBox(const GameObject& element, const GameObject& root) {
  const glm::vec2 pivot_at = glm::vec2(root.InverseTransformPoint(element.position()));
  const auto* rect = element.GetComponent<UiRect>();
  if (!rect) return {pivot_at, pivot_at};
  const glm::vec2 size = rect->size * RelativeScale(element, root);
  UiBox box;
  box.min = pivot_at - size * rect->pivot;
  box.max = box.min + size;
  // A negative scale mirrors the element; the box stays the same area of the screen.
  return {glm::min(box.min, box.max), glm::max(box.min, box.max)};
}

namespace {

// The shown elements below `object`, whose matrix in the root's space is `in_root` and whose
// scale against the root's is `scale`. Worked out from local transforms alone, so nothing above
// the root enters: where the car that carries it stands changes no bit of the answer.
void Extent(const GameObject& object, const glm::mat4& in_root, glm::vec3 scale, UiBox& box, bool& any,
            std::vector<KeptCanvasExtent::Rect>* rects) {
  for (const GameObject* child : object.children()) {
    if (!child->activeSelf()) continue;
    const glm::mat4 child_in_root = in_root * glm::translate(glm::mat4(1), child->localPosition()) *
                                    glm::mat4_cast(child->localRotation()) *
                                    glm::scale(glm::mat4(1), child->localScale());
    const glm::vec3 child_scale = scale * child->localScale();
    if (const auto* rect = child->GetComponent<UiRect>()) {
      const glm::vec2 pivot_at(child_in_root[3]);
      const glm::vec2 size = rect->size * glm::vec2(child_scale);
      const glm::vec2 corner = pivot_at - size * rect->pivot;
      // A negative scale mirrors the element; the box stays the same area of the screen.
      const UiBox b{glm::min(corner, corner + size), glm::max(corner, corner + size)};
      box = any ? UiBox{glm::min(box.min, b.min), glm::max(box.max, b.max)} : b;
      any = true;
      if (rects) rects->push_back({rect, rect->size, rect->pivot});
    }
    Extent(*child, child_in_root, child_scale, box, any, rects);
  }
}

template <typename V>
bool SameBits(const V& a, const V& b) {
  return std::memcmp(&a, &b, sizeof(V)) == 0;
}

}  // namespace

std::optional<UiBox> CanvasExtent(const GameObject& root) {
  if (!root.activeInHierarchy()) return std::nullopt;
  UiBox box;
  bool any = false;
  Extent(root, glm::mat4(1), glm::vec3(1), box, any, nullptr);
  if (!any) return std::nullopt;
  return box;
}

std::optional<UiBox> KeptCanvasExtent::Of(const GameObject& root) {
  const bool active = root.activeInHierarchy();
  root_scale_ = root.lossyScale();
  if (valid_ && root.id() == root_id_ && !root.ChangedBelowSince(seen_) && active == active_) {
    bool same = true;
    for (const Rect& r : rects_) {
      if (!SameBits(r.size, r.rect->size) || !SameBits(r.pivot, r.rect->pivot)) {
        same = false;
        break;
      }
    }
    if (same) return extent_;
  }
  root_id_ = root.id();
  seen_ = root.WatchBelow();
  valid_ = true;
  active_ = active;
  rects_.clear();
  extent_ = std::nullopt;
  if (!active) return extent_;
  UiBox box;
  bool any = false;
  Extent(root, glm::mat4(1), glm::vec3(1), box, any, &rects_);
  if (any) extent_ = box;
  return extent_;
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
  host.SetTapResolver([&host](glm::vec2 screen) -> GameObject* {
    const TapHit hit = ResolveTap(host.scene(), host.viewport(), screen);
    if (hit.kind == TapHit::Kind::Button) {
      hit.button->Click();
      return nullptr;
    }
    return hit.object;
  });
}

}  // namespace parklot
