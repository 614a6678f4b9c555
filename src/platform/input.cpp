#include "platform/input.h"

#include "platform/scene.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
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
  const GameObject& object = canvas.gameObject();
  const glm::vec3 at = camera.WorldToViewportPoint(object.position(), Aspect(viewport));
  if (at.z <= camera.nearPlane) return std::nullopt;
  const float h = static_cast<float>(viewport.height);
  const float pixels_per_world_unit =
      camera.orthographic ? h / (2 * camera.orthographicSize)
                          : h / (2 * at.z * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
  CanvasPlacement out;
  out.depth = at.z;
  out.placement.origin = {at.x * static_cast<float>(viewport.width), (1 - at.y) * h};
  out.placement.scale = canvas.worldUnitsPerUnit * object.lossyScale().x * pixels_per_world_unit;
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
