/*
 * Turns world points and buttons into screen pixels, then asks the tap resolver what a tap there
 * would hit. A pixel is handed out for an object or button only if the resolver names that very
 * one.
 */
#include "sim/screen_aim.h"

#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace parklot {

std::optional<glm::vec2> ScreenPointOf(Host& host, const glm::vec3& world) {
  const Camera* camera = Camera::Main(host.scene());
  const Viewport& viewport = host.viewport();
  // The size check also keeps the aspect ratio below from dividing by zero.
  if (!camera || viewport.width <= 0 || viewport.height <= 0) return std::nullopt;
  const float width = static_cast<float>(viewport.width);
  const float height = static_cast<float>(viewport.height);
  const glm::vec3 at = camera->WorldToViewportPoint(world, width / height);
  if (at.z <= camera->nearPlane) return std::nullopt;
  // Viewport coordinates run from 0 to 1 with y upwards, while screen pixels count downwards. On
  // an 800 by 600 viewport, (0.25, 0.75) becomes (200, 150).
  const glm::vec2 screen{at.x * width, (1 - at.y) * height};
  // The right and bottom edges are outside: at width 800, x may reach just under 800.
  if (screen.x < 0 || screen.y < 0 || screen.x >= width || screen.y >= height) return std::nullopt;
  return screen;
}

std::optional<glm::vec2> AimAtObject(Host& host, const GameObject& target, std::initializer_list<glm::vec3> localPoints) {
  for (const glm::vec3& local : localPoints) {
    const auto screen = ScreenPointOf(host, target.TransformPoint(local));
    if (!screen) continue;
    const TapHit hit = ResolveTap(host.scene(), host.viewport(), *screen);
    // A point that is covered by something else is skipped like one off the screen, and the next
    // is tried, so callers should list preferred points first.
    if (hit.kind == TapHit::Kind::Collider && hit.object == &target) return screen;
  }
  return std::nullopt;
}

std::optional<glm::vec2> AimAtButton(Host& host, const Button& button) {
  const GameObject& object = button.gameObject();
  std::optional<glm::vec2> screen;
  // A HUD layer is placed from the viewport alone; only a world canvas needs the camera. A button
  // under neither leaves the point empty.
  if (const HudLayer* layer = FindHudLayer(object)) {
    const UiBox box = ElementBox(object, layer->gameObject());
    screen = PlaceHud(*layer, host.viewport()).ToScreen((box.min + box.max) * 0.5f);
  } else if (const WorldCanvas* canvas = FindWorldCanvas(object)) {
    const Camera* camera = Camera::Main(host.scene());
    if (!camera) return std::nullopt;
    const auto placed = PlaceCanvas(*canvas, *camera, host.viewport());
    if (!placed) return std::nullopt;
    const UiBox box = ElementBox(object, canvas->gameObject());
    screen = placed->placement.ToScreen((box.min + box.max) * 0.5f);
  }
  if (!screen) return std::nullopt;
  const TapHit hit = ResolveTap(host.scene(), host.viewport(), *screen);
  if (hit.kind != TapHit::Kind::Button || hit.button != &button) return std::nullopt;
  return screen;
}

}  // namespace parklot
