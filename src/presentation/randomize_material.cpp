#include "presentation/randomize_material.h"

#include "platform/host.h"
#include "platform/log.h"

namespace parklot {

void RandomizeMaterial::OnCreate() { CacheOwnMaterial(); }

void RandomizeMaterial::CacheOwnMaterial() {
  if (cached_) return;
  if (MeshRenderer* renderer = PaintableRenderer("cache its material")) {
    matCached = renderer->materials[static_cast<std::size_t>(materialIndex)];
    cached_ = true;
  }
}

void RandomizeMaterial::Randomize() {
  // A car may be painted before its object was first switched on; its own material is then
  // cached here, before anything covers it.
  CacheOwnMaterial();
  if (!cached_) return;
  MeshRenderer* renderer = PaintableRenderer("repaint");
  if (!renderer) return;
  if (randomEnabled) {
    // From the looks-only source, so painting a car never shifts the game's own draws.
    matCached.colour = host().looksRandom().ColorHSV(0, 1, 0, 1, 0, 1);
  }
  renderer->materials[static_cast<std::size_t>(materialIndex)] = matCached;
}

void RandomizeMaterial::SetVIP(int id) {
  CacheOwnMaterial();
  if (!cached_) return;
  MeshRenderer* renderer = PaintableRenderer("take a VIP paint");
  if (!renderer) return;
  if (id < 0 || static_cast<std::size_t>(id) >= VIPMaterials.size()) {
    log::Error("car part '{}' cannot take VIP paint {}: it has {} VIP paints", gameObject().name(), id,
               VIPMaterials.size());
    return;
  }
  renderer->materials[static_cast<std::size_t>(materialIndex)] = VIPMaterials[static_cast<std::size_t>(id)];
}

MeshRenderer* RandomizeMaterial::PaintableRenderer(const char* action) const {
  MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>();
  if (!renderer) {
    log::Error("car part '{}' cannot {}: it has no mesh renderer", gameObject().name(), action);
    return nullptr;
  }
  if (materialIndex < 0 || static_cast<std::size_t>(materialIndex) >= renderer->materials.size()) {
    log::Error("car part '{}' cannot {}: material slot {} is outside its {} slots", gameObject().name(), action,
               materialIndex, renderer->materials.size());
    return nullptr;
  }
  return renderer;
}

}  // namespace parklot
