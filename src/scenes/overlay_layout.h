#pragma once
// Keeps the overlays floating over the cars readable: each frame it finds where every car's
// overlay lands on the screen, pushes overlays that would cover each other or a price sign
// on the ground apart, and keeps them inside the window. It moves only the overlays' roots,
// never the cars, and holds for any layout of bays and places.

#include "platform/input.h"
#include "platform/object.h"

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

 protected:
  void OnFrame() override;

 private:
  void SignBoxes(const Camera& camera, std::vector<UiBox>& out) const;
  void SignBoxes(const CameraMatrices& camera, std::vector<UiBox>& out) const;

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
  };
  std::unordered_map<const GameObject*, Overlay> overlays_;
  // Kept between passes, so a steady frame allocates nothing.
  std::vector<Item> items_;
  std::vector<UiBox> signs_;
  std::vector<UiBox> before_;  // the boxes as a pass found them
};

}  // namespace parklot::area
