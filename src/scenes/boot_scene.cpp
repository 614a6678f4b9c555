#include "scenes/boot_scene.h"

#include "platform/log.h"
#include "platform/saturating.h"
#include "scenes/area_scene.h"
#include "scenes/navigation_ahead.h"
#include "state/preference_keys.h"

#include <map>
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
  std::map<int, std::shared_ptr<const AreaData>> shared;
  for (const auto& [number, data] : areas) shared[number] = std::make_shared<const AreaData>(data);
  // While an area is played, the next one's navigation is built on the side: its gate is the
  // way on, and its load then spends no time on it.
  auto ahead = std::make_shared<NavigationAhead>();
  for (const auto& [number, data] : shared) {
    const auto next_it = shared.find(number + 1);
    std::shared_ptr<const AreaData> next = next_it != shared.end() ? next_it->second : nullptr;
    host.RegisterScene(number, [number, data, next, ahead](Scene& scene) {
      BuildAreaScene(scene, *data, ahead->Take(number));
      if (next) ahead->Start(number + 1, next);
    });
  }
}

}  // namespace parklot::area
