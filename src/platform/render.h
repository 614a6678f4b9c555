#pragma once
// What the renderer draws of the world: simple meshes with material slots, a camera, and box
// colliders that taps hit.

#include "platform/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parklot {

struct Material {
  std::string name;
  glm::vec4 colour{1, 1, 1, 1};
};

enum class MeshShape { Box, Cylinder, Wedge };

// A mesh of unit size scaled by `size` around the object's origin, drawn with its materials.
// Every renderer holds its own copies of its materials, so repainting one car never repaints
// another.
class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  glm::vec3 size{1, 1, 1};
  glm::vec3 offset{0, 0, 0};
  std::vector<Material> materials{Material{}};
  bool visible = true;
};

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};  // unit length
};

// A camera's view and projection as they stand, for placing many points in one go.
struct CameraMatrices {
  glm::mat4 view{1};
  glm::mat4 projection{1};
  // As Camera::WorldToViewportPoint, which is this with the camera's matrices of the moment.
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 10;  // half the view height in world units
  float nearPlane = 0.3f;
  float farPlane = 1000;
  glm::vec4 background{0.35f, 0.6f, 0.4f, 1};

  // The first active camera tagged "MainCamera", else the first active camera.
  static Camera* Main(const Scene& scene);

  glm::mat4 View() const;
  glm::mat4 Projection(float aspect) const;
  // Viewport: (0, 0) bottom left, (1, 1) top right; z is the distance along the view.
  glm::vec3 WorldToViewportPoint(const glm::vec3& world, float aspect) const;
  CameraMatrices Matrices(float aspect) const { return {View(), Projection(aspect)}; }
  Ray ViewportPointToRay(const glm::vec2& viewport, float aspect) const;

 private:
  // Overlays ask where dozens of points land every few frames while the camera stands still.
  struct KeptView {
    glm::vec3 eye{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::mat4 view{1};
    bool valid = false;
  };
  mutable KeptView kept_view_;
  // Each of those points needs the projection too, and a perspective one costs a tangent.
  struct KeptProjection {
    struct Inputs {
      std::uint32_t aspect, fieldOfView, orthographicSize, nearPlane, farPlane;
      bool orthographic;
      bool operator==(const Inputs&) const = default;
    };
    Inputs inputs{};
    glm::mat4 projection{1};
    bool valid = false;
  };
  mutable KeptProjection kept_projection_;
};

// An oriented box in its object's space; taps hit it.
class BoxCollider : public Component {
 public:
  glm::vec3 center{0};
  glm::vec3 size{1, 1, 1};

  // Distance along the ray to the box, if it is hit.
  std::optional<float> Raycast(const Ray& ray) const;
};

}  // namespace parklot
