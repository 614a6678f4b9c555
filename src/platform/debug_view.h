#pragma once
// What the debug view shows of a scene: the navigation mesh, every tap area and every
// footprint with what it claims, as lines on the ground. The movers add their planned paths
// through the DebugDraw service themselves.

#include "platform/debug_draw.h"
#include "platform/scene.h"

namespace parklot {

DebugPicture SceneDebugPicture(Scene& scene);

}  // namespace parklot
