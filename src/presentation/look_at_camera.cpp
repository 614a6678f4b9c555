#include "presentation/look_at_camera.h"

#include "platform/render.h"
#include "platform/scene.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace parklot {

void LookAtCamera::OnFrame() {
  const Camera* camera = Camera::Main(scene());
  if (!camera) return;
  const glm::vec3 to_camera = camera->gameObject().position() - gameObject().position();
  const float distance = glm::length(to_camera);
  if (distance < 1e-6f) return;  // sitting on the camera: no direction to face
  const glm::vec3 direction = to_camera / distance;
  // World up, unless the camera is straight above or below; then any up across the view works
  // and world forward keeps the turn free of NaNs.
  glm::vec3 up{0, 1, 0};
  if (glm::length(glm::cross(direction, up)) < 1e-4f) up = {0, 0, 1};
  gameObject().SetRotation(glm::quatLookAtLH(direction, up));
}

}  // namespace parklot
