#pragma once
// Keeps the overlays floating over the cars readable: each frame it finds where every car's
// overlay lands on the screen, pushes overlays that would cover each other or a price sign
// on the ground apart, and keeps them inside the window. It moves only the overlays' roots,
// never the cars, and holds for any layout of bays and places.

#include "platform/input.h"
#include "platform/object.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace parklot::area {

class OverlayLayout : public Component {
 public:
  // Ground signs the overlays must leave in view (the bays' and slots' price signs).
  std::vector<const SpriteRenderer*> keepClear;

  // Where each shown car overlay lies on the screen now, in pixels (y down).
  std::vector<UiBox> OverlayBoxes() const;
  // Where each shown sign of keepClear lies on the screen now.
  std::vector<UiBox> SignBoxes() const;
  // The sign boxes the last pass that had overlays to place kept them off.
  const std::vector<UiBox>& LastSignBoxes() const { return signs_; }

 protected:
  void OnFrame() override;

 private:
  void SignBoxes(const Camera& camera, std::vector<UiBox>& out) const;
  void SignBoxes(const CameraMatrices& camera, std::vector<UiBox>& out) const;
  // SignBoxes into signs_, each sign measured again only when it or the camera changed.
  void KeptSignBoxes(const CanvasPlacer& placer);

  struct Item {
    GameObject* root;
    UiBox rest;      // pixels, y down, where it would be unpushed
    UiBox box;       // where it goes
    float perPixel;  // world units per pixel at the overlay
  };

  struct Overlay {
    explicit Overlay(const glm::vec3& at) : rest(at) {}
    glm::vec3 rest;  // the root's own local position
    // Most overlays show the same elements frame after frame, above a car that stands still.
    KeptCanvasExtent extent;
    // Where it was last placed at rest, and what that was worked out from (with the camera's
    // placer of that pass), bit for bit.
    struct Placed {
      glm::mat4 carrier{1};  // the world matrix of the object that carries the root
      float lossyX = 0;
      float unitsPerUnit = 0;
      std::optional<CanvasPlacement> placement;
      std::uint64_t camera = 0;  // the placer's number it was worked out with; 0 for none
    } placed;
  };
  std::unordered_map<const GameObject*, Overlay> overlays_;
  // The placer of the last pass, to tell whether the camera or the window changed since, and
  // its number: a new one for each change, so a kept answer names the placer it is good for.
  std::optional<CanvasPlacer> placer_;
  std::uint64_t placerNumber_ = 0;
  // Each sign of keepClear as last measured, with what that was worked out from.
  struct KeptSign {
    glm::mat4 world{1};
    glm::vec2 size{0};
    UiBox box;
    std::uint64_t camera = 0;  // as for Overlay::Placed
  };
  std::vector<KeptSign> keptSigns_;
  // Kept between passes, so a steady frame allocates nothing.
  std::vector<Item> items_;
  std::vector<UiBox> signs_;
  std::vector<UiBox> before_;  // the boxes as a pass found them
};

}  // namespace parklot::area
