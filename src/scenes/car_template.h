#pragma once
// The recipe of one car model: its body parts and paints, wheels, lights, selection marker,
// collider and horn, with the game's car components on it. The pool copies it.

#include "platform/scene.h"
#include "scenes/area_data.h"

namespace parklot::area {

// The tightest circle a car drives, in units: a little under two car lengths, which fits
// the turn from a lane into a stall.
inline constexpr float kCarTurnRadius = 2.0f;
inline constexpr float kCarPivotBack = 1.3f;

Template MakeCarTemplate(const CarTemplateData& data);

}  // namespace parklot::area
