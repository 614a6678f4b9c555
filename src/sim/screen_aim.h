#pragma once
// Aiming a tap the way a person aims a finger: at a point on the screen where the thing is
// drawn, checked against what the host's tap resolver would hit there, so that a tap meant
// for a slot does not land on the advert button lying on it, or on a car driving past.

#include "platform/host.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <initializer_list>
#include <optional>

namespace parklot {

class Button;

// Where a world point shows on the screen, in pixels from the top left; nothing when it is
// behind the camera or off the screen, or the scene has no camera.
std::optional<glm::vec2> ScreenPointOf(Host& host, const glm::vec3& world);

// The first of the points (in the target's own space) whose tap would reach `target`'s
// collider and nothing else.
std::optional<glm::vec2> AimAtObject(Host& host, const GameObject& target, std::initializer_list<glm::vec3> localPoints);

// The middle of a HUD or overlay button, when a tap there would reach that button.
std::optional<glm::vec2> AimAtButton(Host& host, const Button& button);

}  // namespace parklot
