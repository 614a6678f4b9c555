#pragma once
// Rotation helpers. World space: x right, y up, z forward (left-handed); a positive turn about
// y is clockwise seen from above. Euler angles are in degrees and apply z, then x, then y.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace parklot {

glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);

}  // namespace parklot
