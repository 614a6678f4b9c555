/*
 * Maps the stored area number to a build index and opens that scene, after registering the boot
 * scene and one builder per area.
 */
#include "scenes/boot_scene.h"

#include "platform/log.h"
#include "platform/saturating.h"
#include "scenes/area_scene.h"
#include "state/preference_keys.h"

#include <memory>

namespace parklot::area {

void BootLoader::OnFirstFrame() {
  const int area = host().preferences().GetInt(preference_keys::Area, 0);
  // A stored 0 becomes index 1, because index 0 is the boot scene itself.
  int index = SaturatingAdd(area, 1);
  if (!host().HasScene(index)) {
    log::Error("stored area {} has no scene (no data file for it); opening area 1", area);
    index = 1;
  }
  host().LoadScene(index);
}

void RegisterScenes(Host& host, const std::map<int, AreaData>& areas) {
  host.RegisterScene(kBootScene, [](Scene& scene) { scene.CreateObject("Boot").AddComponent<BootLoader>(); });
  for (const auto& [number, data] : areas) {
    // The builder owns a share of one constant copy, so it does not depend on the caller's map.
    auto shared = std::make_shared<const AreaData>(data);
    host.RegisterScene(number, [shared](Scene& scene) { BuildAreaScene(scene, *shared); });
  }
}

}  // namespace parklot::area
