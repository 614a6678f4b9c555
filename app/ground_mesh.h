#pragma once
// The drivable ground, drawn from vertex buffers that are filled when a ground appears or
// changes colour. It goes through the mesh program and drawing state, unlit, so it costs no
// shader variant of its own (a software renderer compiles one per program and state on its
// first use, which is start-up time); and it comes after the opaque meshes, so none of its
// pixels they hide are shaded. It lies under everything: cars and props stand on it, and the
// flat things on it lie a little above it.

#include "gl_program.h"
#include "mesh_batch.h"

#include "scenes/drivable_ground.h"

#include <epoxy/gl.h>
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

  // With the mesh program in use. Opaque grounds write depth, after the opaque meshes; see-
  // through ones (`opaque` false) blend and write none, before any mesh.
  void Draw(const std::vector<const area::DrivableGround*>& grounds, const GlProgram& program, bool opaque);

 private:
  // A ground's triangles are cut once when it is built, so its object and their number name
  // what the buffers hold (object ids are never reused within a scene).
  struct Source {
    std::uint64_t object = 0;
    std::size_t triangles = 0;
    glm::vec4 colour{0};
    bool operator==(const Source&) const = default;
  };
  struct Held {
    Source source;
    GLint first = 0;
    GLsizei count = 0;
  };

  static Source SourceOf(const area::DrivableGround& ground);
  bool Holds(const std::vector<const area::DrivableGround*>& grounds) const;
  void Fill(const std::vector<const area::DrivableGround*>& grounds);

  GLuint vao_ = 0;
  GLuint vertices_ = 0;
  GLuint instances_ = 0;
  std::vector<Held> held_;
  std::vector<float> staging_;
  std::vector<MeshBatch::Instance> staged_instances_;
};

}  // namespace parklot::app
