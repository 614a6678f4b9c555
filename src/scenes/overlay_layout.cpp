#include "scenes/overlay_layout.h"

#include "platform/host.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/car_canvas.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace parklot::area {
namespace {

// Between two overlays, and from the window's edge, in pixels.
constexpr float kGap = 4;
constexpr int kPasses = 6;
constexpr std::int64_t kEveryFrames = 3;

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool Overlap(const UiBox& a, const UiBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

template <typename V>
bool SameBits(const V& a, const V& b) {
  return std::memcmp(&a, &b, sizeof(V)) == 0;
}

// Where a ground sign lies on the screen, in pixels: the box of its four projected corners.
UiBox SignBox(const SpriteRenderer& sign, const CameraMatrices& camera, const Viewport& viewport) {
  UiBox box{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
  for (const glm::vec2 c : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f), glm::vec2(0.5f, 0.5f), glm::vec2(-0.5f, 0.5f)}) {
    const glm::vec3 world = sign.gameObject().TransformPoint({c.x * sign.size.x, 0, c.y * sign.size.y});
    const glm::vec3 v = camera.WorldToViewportPoint(world);
    const glm::vec2 px{v.x * static_cast<float>(viewport.width), (1 - v.y) * static_cast<float>(viewport.height)};
    box = {glm::min(box.min, px), glm::max(box.max, px)};
  }
  return box;
}

}  // namespace

std::vector<UiBox> OverlayLayout::OverlayBoxes() const {
  std::vector<UiBox> out;
  const Camera* camera = Camera::Main(scene());
  if (!camera) return out;
  const Viewport& viewport = host().viewport();
  for (const CarCanvas* overlay : scene().FindAll<CarCanvas>(false)) {
    const auto* canvas = overlay->gameObject().GetComponent<WorldCanvas>();
    if (!canvas || !canvas->enabled()) continue;
    const auto placed = PlaceCanvas(*canvas, *camera, viewport);
    if (!placed) continue;
    const std::optional<UiBox> units = CanvasExtent(overlay->gameObject());
    if (!units) continue;
    // A mapping that flips an axis swaps the corners, so smallest and largest are taken again on
    // the screen.
    const glm::vec2 a = placed->placement.ToScreen(units->min), b = placed->placement.ToScreen(units->max);
    out.push_back({glm::min(a, b), glm::max(a, b)});
  }
  return out;
}

std::vector<UiBox> OverlayLayout::SignBoxes() const {
  std::vector<UiBox> out;
  if (const Camera* camera = Camera::Main(scene())) SignBoxes(*camera, out);
  return out;
}

void OverlayLayout::SignBoxes(const Camera& camera, std::vector<UiBox>& out) const {
  const Viewport& viewport = host().viewport();
  // A window of zero height would divide by zero; the aspect is then taken as 1.
  const float aspect = viewport.height > 0 ? static_cast<float>(viewport.width) / static_cast<float>(viewport.height) : 1;
  SignBoxes(camera.Matrices(aspect), out);
}

void OverlayLayout::SignBoxes(const CameraMatrices& camera, std::vector<UiBox>& out) const {
  out.clear();
  const Viewport& viewport = host().viewport();
  for (const SpriteRenderer* sign : keepClear) {
    if (!sign || !sign->enabled() || !sign->gameObject().activeInHierarchy()) continue;
    out.push_back(SignBox(*sign, camera, viewport));
  }
}

void OverlayLayout::KeptSignBoxes(const CanvasPlacer& placer) {
  signs_.clear();
  keptSigns_.resize(keepClear.size());
  const Viewport& viewport = host().viewport();
  for (std::size_t k = 0; k < keepClear.size(); ++k) {
    const SpriteRenderer* sign = keepClear[k];
    if (!sign || !sign->enabled() || !sign->gameObject().activeInHierarchy()) continue;
    // A sign's box is made from its world matrix, its size and the camera's placer alone.
    KeptSign& kept = keptSigns_[k];
    const glm::mat4 world = sign->gameObject().localToWorld();
    if (kept.camera != placerNumber_ || !SameBits(kept.world, world) || !SameBits(kept.size, sign->size)) {
      kept = {world, sign->size, SignBox(*sign, placer.matrices(), viewport), placerNumber_};
    }
    signs_.push_back(kept.box);
  }
}

void OverlayLayout::OnFrame() {
  // Every third frame is often enough for a player's eye, and the pass is not free.
  if (host().time().frameCount % kEveryFrames != 0) return;
  const Camera* camera = Camera::Main(scene());
  if (!camera) return;
  const Viewport& viewport = host().viewport();
  const GameObject& eye = camera->gameObject();
  const glm::vec3 right = eye.rotation() * glm::vec3(1, 0, 0);
  const glm::vec3 up = eye.rotation() * glm::vec3(0, 1, 0);

  // Everything back at rest first, so the push is worked out afresh from where cars are.
  std::vector<Item>& items = items_;
  items.clear();
  const CanvasPlacer placer(*camera, viewport);
  // Most passes see the camera and the window as the last one did.
  if (!placer_ || !placer_->SameAs(placer)) {
    placer_ = placer;
    ++placerNumber_;
  }
  for (CarCanvas* overlay : scene().Each<CarCanvas>(false)) {
    GameObject& root = overlay->gameObject();
    const auto* canvas = root.GetComponent<WorldCanvas>();
    if (!canvas || !canvas->enabled()) continue;
    Overlay& kept = overlays_.try_emplace(&root, root.localPosition()).first->second;
    root.SetLocalPosition(kept.rest);
    // What it shows first: many overlays show nothing and need no place on the screen.
    const std::optional<UiBox> units = kept.extent.Of(root);
    if (!units) continue;
    const float lossy_x = kept.extent.rootScale().x;
    // At rest the root stands where its carrier's world matrix puts its kept local position,
    // so that matrix, its scale and the camera's placer make the whole placement.
    std::optional<CanvasPlacement> placed;
    if (const GameObject* carrier = root.parent()) {
      Overlay::Placed& kept_place = kept.placed;
      const glm::mat4 world = carrier->localToWorld();
      if (kept_place.camera != placerNumber_ || !SameBits(kept_place.carrier, world) ||
          !SameBits(kept_place.lossyX, lossy_x) || !SameBits(kept_place.unitsPerUnit, canvas->worldUnitsPerUnit)) {
        kept_place = {world, lossy_x, canvas->worldUnitsPerUnit, placer.Place(*canvas, root.position(), lossy_x),
                      placerNumber_};
      }
      placed = kept_place.placement;
    } else {
      placed = placer.Place(*canvas, root.position(), lossy_x);
    }
    if (!placed) continue;
    const glm::vec2 a = placed->placement.ToScreen(units->min), b = placed->placement.ToScreen(units->max);
    const float per_pixel = canvas->worldUnitsPerUnit * lossy_x / placed->placement.scale;
    const UiBox box{glm::min(a, b), glm::max(a, b)};
    items.push_back({&root, box, box, per_pixel});
  }
  if (items.empty()) return;
  KeptSignBoxes(placer);
  const std::vector<UiBox>& signs = signs_;

  const auto move = [](Item& item, glm::vec2 by) {
    item.box.min += by;
    item.box.max += by;
  };
  // Sideways apart from each other, up off the signs, and back inside the window; a few
  // passes settle the pushes of neighbours on neighbours.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.box.min.x < b.box.min.x; });
  const glm::vec2 window{static_cast<float>(viewport.width), static_cast<float>(viewport.height)};
  for (int pass = 0; pass < kPasses; ++pass) {
    // A pass works only from the boxes, so one that moves none would be repeated to the bit.
    before_.clear();
    for (const Item& item : items) before_.push_back(item.box);
    for (std::size_t i = 0; i < items.size(); ++i) {
      for (std::size_t j = i + 1; j < items.size(); ++j) {
        if (!Overlap(items[i].box, items[j].box)) continue;
        const float push = (items[i].box.max.x - items[j].box.min.x + kGap) * 0.5f;
        move(items[i], {-push, 0});
        move(items[j], {push, 0});
      }
      for (const UiBox& sign : signs) {
        if (Overlap(items[i].box, sign)) move(items[i], {0, sign.min.y - kGap - items[i].box.max.y});
      }
    }
    for (Item& item : items) {
      const glm::vec2 size = item.box.max - item.box.min;
      const glm::vec2 at = glm::clamp(item.box.min, glm::vec2(kGap), glm::max(window - size - kGap, glm::vec2(kGap)));
      move(item, at - item.box.min);
    }
    bool moved = false;
    for (std::size_t i = 0; i < items.size() && !moved; ++i) {
      moved = std::memcmp(&before_[i], &items[i].box, sizeof(UiBox)) != 0;
    }
    if (!moved) break;
  }

  for (const Item& item : items) {
    const glm::vec2 shift = item.box.min - item.rest.min;
    if (shift == glm::vec2(0)) continue;
    // Screen y runs down, the camera's up runs up.
    item.root->SetPosition(item.root->position() + (right * shift.x - up * shift.y) * item.perPixel);
  }
}

}  // namespace parklot::area
