#pragma once
// Meshes drawn as instances of the unit shapes (gl_meshes.h), whose vertices go into a
// vertex buffer once: a frame sends each mesh's placement and colour (25 floats) instead of
// its transformed vertices, one instanced call per run of one shape.

#include "gl_program.h"
#include "vertex_ring.h"

#include "platform/render.h"

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace parklot::app {

class MeshBatch {
 public:
  // As the vertex shader reads it: the model matrix's columns, the normal matrix's, colour,
  // and whether light falls on it (1) or it shows its colour as it is (0).
  struct Instance {
    float model[12];
    float normal[9];
    float colour[4];
    float lit;
  };
  static Instance MakeInstance(const glm::mat4& model, glm::vec4 colour, bool lit);
  // Points the per-instance attributes of the bound vertex array at instances that start at
  // `byteOffset` in the buffer bound to GL_ARRAY_BUFFER.
  static void PointInstances(std::size_t byteOffset);
  // Makes the per-instance attributes of the bound vertex array read once per instance.
  static void EnableInstances();

  MeshBatch();
  ~MeshBatch();
  MeshBatch(const MeshBatch&) = delete;
  MeshBatch& operator=(const MeshBatch&) = delete;

  // `depth` orders opaque meshes: the distance along the view.
  void Add(MeshShape shape, const glm::mat4& model, glm::vec4 colour, float depth);
  bool empty() const { return pending_.empty(); }
  // Draws and empties the batch. Opaque meshes go nearest first, so what they hide is never
  // shaded; see-through ones keep the order they were added in.
  void DrawNearestFirst(const GlProgram& program);
  void DrawInOrder(const GlProgram& program);
  // After the frame's last draw.
  void EndFrame() { ring_.EndFrame(); }

 private:
  struct Pending {
    MeshShape shape;
    float depth;
    std::uint32_t order;
    Instance instance;
  };
  struct Range {
    GLint first = 0;
    GLsizei count = 0;
  };

  void Draw(const GlProgram& program);

  GLuint vao_ = 0;
  GLuint shapes_vbo_ = 0;
  std::array<Range, 3> shapes_{};  // by MeshShape
  VertexRing ring_;
  std::vector<Pending> pending_;
  std::vector<Instance> staged_;
};

}  // namespace parklot::app
