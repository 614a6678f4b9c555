#pragma once
// Paints one body part of a car: a fresh random tint for an ordinary car, one of the shared
// VIP paints for a VIP car. The car finds every part's painter on itself and calls them each
// time it is reused.

#include "platform/object.h"
#include "platform/render.h"

#include <vector>

namespace parklot {

class RandomizeMaterial : public Component {
 public:
  static constexpr int kVipPaintCount = 9;

  bool randomEnabled = true;
  int materialIndex = 0;
  std::vector<Material> VIPMaterials;
  Material matCached;

  // Brings back the part's own material (undoing a VIP paint) and, when randomEnabled,
  // tints it with a new random colour.
  void Randomize();
  // Puts VIP paint number `id` into the paint slot; the own material waits in matCached.
  void SetVIP(int id);

 protected:
  void OnCreate() override;

 private:
  void CacheOwnMaterial();
  // The renderer when it has the paint slot; otherwise logs why and gives nullptr.
  MeshRenderer* PaintableRenderer(const char* action) const;

  bool cached_ = false;
};

}  // namespace parklot
