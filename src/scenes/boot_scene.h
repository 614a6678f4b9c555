#pragma once
// The scene list: build index 0 is the boot scene, which opens the stored area; area a
// (counted from 0, as the progress store keeps it) is the scene with build index a + 1.

#include "platform/host.h"
#include "platform/object.h"
#include "scenes/area_data.h"

#include <map>

namespace parklot::area {

inline constexpr int kBootScene = 0;

// Lives only in the boot scene: on its first frame it loads the stored area's scene. A stored
// area that has no scene (its data file is not shipped) opens the first area instead.
class BootLoader : public Component {
 protected:
  void OnFirstFrame() override;
};

// Registers the boot scene and one scene per area file (area1.json is build index 1).
void RegisterScenes(Host& host, const std::map<int, AreaData>& areas);

}  // namespace parklot::area
