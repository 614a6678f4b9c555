#pragma once
// Builds an area's scene from its checked data: camera, ground, lines and props, exits, the
// managers, entrance bays, places, slots and the gate, the car templates of the pool, and the
// HUD. The game's components are attached to the objects they belong to and given their
// per-object values; components of the game that do not exist yet are simply not there.

#include "platform/scene.h"
#include "scenes/area_data.h"

namespace parklot::area {

void BuildAreaScene(Scene& scene, const AreaData& area);

}  // namespace parklot::area
