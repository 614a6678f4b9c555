#pragma once
// Builds an area's scene from its checked data: camera, ground, lines and props, exits, the
// managers, entrance bays, places, slots and the gate, the car templates of the pool, and the
// HUD. The game's components are attached to the objects they belong to and given their
// per-object values; components of the game that do not exist yet are simply not there.

#include "platform/scene.h"
#include "scenes/area_data.h"
#include "scenes/navigation_ahead.h"

#include <optional>

namespace parklot::area {

// `navigation`: the area's mesh built ahead (NavigationAhead); without it the mesh is built here.
void BuildAreaScene(Scene& scene, const AreaData& area, std::optional<AreaNavigation> navigation = std::nullopt);

}  // namespace parklot::area
