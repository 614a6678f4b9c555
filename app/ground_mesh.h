#pragma once
// The drivable ground, drawn from a vertex buffer that is filled when a ground appears or
// changes colour, with a program that only paints the colour: the ground covers much of the
// picture and lies under everything, so each of its pixels must cost as little as possible.

#include "gl_program.h"

#include "scenes/drivable_ground.h"

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace parklot::app {

class GroundMesh {
 public:
  GroundMesh();
  ~GroundMesh();
  GroundMesh(const GroundMesh&) = delete;
  GroundMesh& operator=(const GroundMesh&) = delete;

  // Draws the grounds' triangles at height 0, writing no depth and blending nothing.
  void Draw(const std::vector<const area::DrivableGround*>& grounds, const glm::mat4& viewProj);

 private:
  // A ground's triangles are cut once when it is built, so its object and their number name
  // what the buffer holds (object ids are never reused within a scene).
  struct Source {
    std::uint64_t object = 0;
    std::size_t triangles = 0;
    glm::vec4 colour{0};
    bool operator==(const Source&) const = default;
  };

  bool Holds(const std::vector<const area::DrivableGround*>& grounds) const;
  void Fill(const std::vector<const area::DrivableGround*>& grounds);

  GlProgram program_;
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  GLsizei vertices_ = 0;
  bool opaque_ = true;  // then blending would change nothing
  std::vector<Source> held_;
  std::vector<float> staging_;
};

}  // namespace parklot::app
