/*
 * Converts between Euler angles in degrees and quaternions; EulerFromQuat undoes the y, x, z
 * product that QuatFromEuler builds.
 */
#include "platform/transform.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace parklot {

glm::quat QuatFromEuler(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
  // Inverse of qy * qx * qz, read off the rotation matrix.
  const glm::mat3 m = glm::mat3_cast(q);
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.9999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With the pitch near 90 degrees either way, y and z turn about the same line, so z is set to
    // 0 and y takes the whole turn.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    // The arc functions give negative angles too: -90 becomes 270.
    if (deg[i] < 0) deg[i] += 360.0f;
  }
  return deg;
}

}  // namespace parklot
