#include "platform/render.h"

#include "platform/scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace parklot {
namespace {

template <typename V>
bool SameBits(const V& a, const V& b) {
  using Words = std::array<std::uint32_t, sizeof(V) / sizeof(std::uint32_t)>;
  return std::bit_cast<Words>(a) == std::bit_cast<Words>(b);
}

}  // namespace

Camera* Camera::Main(const Scene& scene) {
  // Overlays ask every frame; the answer holds until a camera is added, destroyed, switched,
  // enabled or disabled, or re-tagged.
  struct Kept {
    std::uint64_t scene = 0;  // its serial
    std::uint64_t version = 0;
    Camera* camera = nullptr;
  };
  static Kept kept;
  const std::uint64_t version = scene.ListingVersion<Camera>();
  if (kept.scene == scene.serial() && kept.version == version) return kept.camera;
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  for (Camera* camera : scene.Each<Camera>(false)) {
    if (!camera->enabled()) continue;
    if (camera->gameObject().tag() == "MainCamera") {
      tagged = camera;
      break;
    }
    if (!first) first = camera;
  }
  kept = {scene.serial(), version, tagged ? tagged : first};
  return kept.camera;
}

glm::mat4 Camera::View() const {
  const GameObject& o = gameObject();
  const glm::vec3 eye = o.position();
  const glm::quat rotation = o.rotation();
  // Bit for bit: with == an eye at -0 would get the view kept for +0, and what a caller sees
  // would hang on who asked before it.
  if (kept_view_.valid && SameBits(kept_view_.eye, eye) && SameBits(kept_view_.rotation, rotation)) {
    return kept_view_.view;
  }
  // As forward() and up() work them out, from the same turn.
  const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
  const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
  kept_view_ = {eye, rotation, glm::lookAtLH(eye, eye + forward, up), true};
  return kept_view_.view;
}

glm::mat4 Camera::Projection(float aspect) const {
  if (aspect <= 0) aspect = 1;
  // Bit for bit, so that a kept matrix is always the one these values give.
  const KeptProjection::Inputs inputs{std::bit_cast<std::uint32_t>(aspect),
                                      std::bit_cast<std::uint32_t>(fieldOfView),
                                      std::bit_cast<std::uint32_t>(orthographicSize),
                                      std::bit_cast<std::uint32_t>(nearPlane),
                                      std::bit_cast<std::uint32_t>(farPlane),
                                      orthographic};
  if (kept_projection_.valid && kept_projection_.inputs == inputs) return kept_projection_.projection;
  glm::mat4 projection;
  if (orthographic) {
    const float h = orthographicSize;
    projection = glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
  } else {
    projection = glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
  }
  kept_projection_ = {inputs, projection, true};
  return projection;
}

glm::vec3 CameraMatrices::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec4 in_view = view * glm::vec4(world, 1);
  const glm::vec4 clip = projection * in_view;
  const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, in_view.z};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world, float aspect) const {
  return Matrices(aspect).WorldToViewportPoint(world);
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport, float aspect) const {
  const glm::mat4 inverse = glm::inverse(Projection(aspect) * View());
  const glm::vec2 ndc = viewport * 2.0f - 1.0f;
  glm::vec4 near_point = inverse * glm::vec4(ndc, -1, 1);
  glm::vec4 far_point = inverse * glm::vec4(ndc, 1, 1);
  near_point /= near_point.w;
  far_point /= far_point.w;
  return {glm::vec3(near_point), glm::normalize(glm::vec3(far_point - near_point))};
}

std::optional<float> BoxCollider::Raycast(const Ray& ray) const {
  // In the box's own space the box is axis-aligned; the ray parameter stays in world units
  // because the change of space is affine.
  // A box scaled to nothing has no inside to tap, and its singular inverse would turn the
  // test below into NaNs that compare as a hit at distance 0.
  const glm::mat4 to_world = gameObject().localToWorld();
  const float volume = glm::determinant(glm::mat3(to_world));
  if (!std::isfinite(volume) || std::abs(volume) < 1e-12f) return std::nullopt;
  const glm::mat4 to_local = glm::inverse(to_world);
  const glm::vec3 origin = glm::vec3(to_local * glm::vec4(ray.origin, 1)) - center;
  const glm::vec3 direction = glm::vec3(to_local * glm::vec4(ray.direction, 0));
  const glm::vec3 half = size * 0.5f;
  float t_min = 0;
  float t_max = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(direction[axis]) < 1e-9f) {
      if (origin[axis] < -half[axis] || origin[axis] > half[axis]) return std::nullopt;
      continue;
    }
    float t1 = (-half[axis] - origin[axis]) / direction[axis];
    float t2 = (half[axis] - origin[axis]) / direction[axis];
    if (t1 > t2) std::swap(t1, t2);
    t_min = std::max(t_min, t1);
    t_max = std::min(t_max, t2);
    if (!(t_min <= t_max)) return std::nullopt;
  }
  return t_min;
}

}  // namespace parklot
