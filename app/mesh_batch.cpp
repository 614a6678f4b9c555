/*
 * Collects meshes and draws them as instances of three unit shapes. The constructor unrolls the
 * shapes into one static buffer and Add turns each mesh into an instance record. The two public
 * draw methods differ just in whether they sort first; both end in Draw, which copies the records
 * to the ring, issues one call per run of equal shapes and empties the batch. The static instance
 * helpers let other code draw with the same layout.
 */
#include "mesh_batch.h"

#include "gl_meshes.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace parklot::app {
namespace {

constexpr MeshShape kShapes[] = {MeshShape::Box, MeshShape::Cylinder, MeshShape::Wedge};
constexpr std::size_t kInstancesPerFrame = 2048;  // a full lot has about 200 meshes
// Vertex attributes: 0 position, 1 normal; per instance 2 colour, 3-6 model, 7-9 normal
// matrix, 10 lit.
constexpr GLuint kColour = 2;
// A matrix takes one attribute per column: four for the model from 3, three for the normal matrix
// from 7.
constexpr GLuint kModel = 3;
constexpr GLuint kNormalMatrix = 7;
constexpr GLuint kLit = 10;

std::size_t Index(MeshShape shape) { return static_cast<std::size_t>(shape); }

void* At(std::size_t bytes) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(bytes)); }

}  // namespace

MeshBatch::MeshBatch() : ring_(kInstancesPerFrame * sizeof(Instance), sizeof(Instance)) {
  // The unit shapes, unrolled into triangles one after another.
  std::vector<float> vertices;
  for (MeshShape shape : kShapes) {
    const MeshData& mesh = UnitMesh(shape);
    // Six floats make a vertex, so if the first shape unrolls to 36 vertices the second starts at
    // 36.
    shapes_[Index(shape)].first = static_cast<GLint>(vertices.size() / 6);
    for (const std::uint32_t index : mesh.indices) {
      const auto from = mesh.vertices.begin() + static_cast<std::ptrdiff_t>(index) * 6;
      vertices.insert(vertices.end(), from, from + 6);
    }
    shapes_[Index(shape)].count = static_cast<GLsizei>(mesh.indices.size());
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &shapes_vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, shapes_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), At(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), At(3 * sizeof(float)));
  EnableInstances();
  glBindVertexArray(0);
  pending_.reserve(kInstancesPerFrame);
  staged_.reserve(kInstancesPerFrame);
}

MeshBatch::~MeshBatch() {
  glDeleteBuffers(1, &shapes_vbo_);
  glDeleteVertexArrays(1, &vao_);
}

MeshBatch::Instance MeshBatch::MakeInstance(const glm::mat4& model, glm::vec4 colour, bool lit) {
  const glm::mat3 linear(model);
  // The inverse transpose keeps normals square to a surface scaled unevenly: scale (2, 1, 1) gives
  // (0.5, 1, 1). A mesh flattened to zero thickness has no inverse, so it gets the identity.
  const glm::mat3 normal = std::abs(glm::determinant(linear)) > 1e-12f ? glm::inverseTranspose(linear) : glm::mat3(1);
  Instance instance;
  for (int c = 0; c < 4; ++c) {
    // The bottom row is dropped, leaving 12 floats; the translation lands in model[9] to
    // model[11].
    for (int r = 0; r < 3; ++r) instance.model[c * 3 + r] = model[c][r];
  }
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) instance.normal[c * 3 + r] = normal[c][r];
  }
  for (int i = 0; i < 4; ++i) instance.colour[i] = colour[i];
  instance.lit = lit ? 1.0f : 0.0f;
  return instance;
}

void MeshBatch::EnableInstances() {
  for (GLuint i = kColour; i <= kLit; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
}

// Moving the pointers chooses where a run starts, since the draw calls count instances from 0. An
// Instance is 26 floats, 104 bytes, so a run starting at the fourth record lies 312 bytes past the
// first.
void MeshBatch::PointInstances(std::size_t base) {
  constexpr auto stride = static_cast<GLsizei>(sizeof(Instance));
  glVertexAttribPointer(kColour, 4, GL_FLOAT, GL_FALSE, stride, At(base + offsetof(Instance, colour)));
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(kModel + c, 3, GL_FLOAT, GL_FALSE, stride,
                          At(base + offsetof(Instance, model) + c * 3 * sizeof(float)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    glVertexAttribPointer(kNormalMatrix + c, 3, GL_FLOAT, GL_FALSE, stride,
                          At(base + offsetof(Instance, normal) + c * 3 * sizeof(float)));
  }
  glVertexAttribPointer(kLit, 1, GL_FLOAT, GL_FALSE, stride, At(base + offsetof(Instance, lit)));
}

void MeshBatch::Add(MeshShape shape, const glm::mat4& model, glm::vec4 colour, float depth) {
  pending_.push_back({shape, depth, static_cast<std::uint32_t>(pending_.size() + 1), MakeInstance(model, colour, true)});
}

void MeshBatch::DrawNearestFirst(const GlProgram& program) {
  // By shape first, so each shape is one call; the order breaks ties the same way each frame.
  std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
    // Boxes at depths 5 and 2 with a cylinder at 1 give both boxes together, 2 before 5: nearest
    // first holds within a shape, not across shapes.
    if (a.shape != b.shape) return Index(a.shape) < Index(b.shape);
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.order < b.order;
  });
  Draw(program);
}

void MeshBatch::DrawInOrder(const GlProgram& program) { Draw(program); }

void MeshBatch::Draw(const GlProgram& program) {
  if (pending_.empty()) return;
  staged_.clear();
  for (const Pending& p : pending_) staged_.push_back(p.instance);
  // Nothing below binds an array buffer, so PointInstances relies on this call leaving the ring's
  // buffer bound.
  const std::size_t at = ring_.Write(staged_.data(), staged_.size() * sizeof(Instance));
  program.Use();
  glBindVertexArray(vao_);
  // One call for each run of one shape, its instances read from where the run starts.
  for (std::size_t begin = 0; begin < pending_.size();) {
    // Meshes kept in the order box, box, cylinder, box take three calls.
    const MeshShape shape = pending_[begin].shape;
    std::size_t end = begin + 1;
    while (end < pending_.size() && pending_[end].shape == shape) ++end;
    PointInstances(at + begin * sizeof(Instance));
    const Range& range = shapes_[Index(shape)];
    glDrawArraysInstanced(GL_TRIANGLES, range.first, range.count, static_cast<GLsizei>(end - begin));
    begin = end;
  }
  pending_.clear();
}

}  // namespace parklot::app
