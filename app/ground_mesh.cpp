/*
 * Keeps the triangles of the drivable grounds in one static vertex buffer, with one instance
 * record per ground in a second. Draw compares the grounds it is given with what the buffers hold,
 * refills both on a difference, then draws the grounds of the pass asked for. Entry i of held_ and
 * instance i belong to the same ground, so the two must be filled together.
 */
#include "ground_mesh.h"

#include <glm/mat4x4.hpp>

#include <cstdint>

namespace parklot::app {
namespace {

constexpr int kFloats = 6;  // position, normal: as the unit shapes have them

void* At(std::size_t bytes) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(bytes)); }

}  // namespace

GroundMesh::Source GroundMesh::SourceOf(const area::DrivableGround& ground) {
  return {ground.gameObject().id(), ground.triangles().size(), ground.colour};
}

// The per-instance attributes are enabled but get no pointers here; Draw sets them before each
// call.
GroundMesh::GroundMesh() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vertices_);
  glGenBuffers(1, &instances_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kFloats * sizeof(float), At(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kFloats * sizeof(float), At(3 * sizeof(float)));
  MeshBatch::EnableInstances();
  glBindVertexArray(0);
}

GroundMesh::~GroundMesh() {
  glDeleteBuffers(1, &instances_);
  glDeleteBuffers(1, &vertices_);
  glDeleteVertexArrays(1, &vao_);
}

// Compares position by position, so the same grounds in another order also cause a refill.
bool GroundMesh::Holds(const std::vector<const area::DrivableGround*>& grounds) const {
  if (grounds.size() != held_.size()) return false;
  for (std::size_t i = 0; i < grounds.size(); ++i) {
    if (!(SourceOf(*grounds[i]) == held_[i].source)) return false;
  }
  return true;
}

void GroundMesh::Fill(const std::vector<const area::DrivableGround*>& grounds) {
  held_.clear();
  staging_.clear();
  staged_instances_.clear();
  for (const area::DrivableGround* ground : grounds) {
    Held& held = held_.emplace_back();
    held.source = SourceOf(*ground);
    // Counted in vertices, not floats: after a first ground of 2 triangles staging_ holds 36
    // floats, so the next one starts at vertex 6.
    held.first = static_cast<GLint>(staging_.size() / kFloats);
    for (const auto& t : ground->triangles()) {
      // The flat point's y becomes z; height is 0 and the normal points up.
      for (const glm::vec2& p : t) staging_.insert(staging_.end(), {p.x, 0, p.y, 0, 1, 0});
    }
    held.count = static_cast<GLsizei>(staging_.size() / kFloats) - held.first;
    staged_instances_.push_back(MeshBatch::MakeInstance(glm::mat4(1), ground->colour, false));
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size() * sizeof(float)), staging_.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staged_instances_.size() * sizeof(MeshBatch::Instance)),
               staged_instances_.data(), GL_STATIC_DRAW);
}

void GroundMesh::Draw(const std::vector<const area::DrivableGround*>& grounds, const GlProgram& program,
                      bool opaque) {
  if (!Holds(grounds)) Fill(grounds);
  bool any = false;
  for (std::size_t i = 0; i < held_.size(); ++i) {
    // Alpha 0.5 is skipped when `opaque` is true and drawn when it is false; alpha 1 the other way
    // round.
    if ((held_[i].source.colour.a >= 1) != opaque || held_[i].count == 0) continue;
    if (!any) {
      program.Use();
      glBindVertexArray(vao_);
      glBindBuffer(GL_ARRAY_BUFFER, instances_);
      any = true;
    }
    MeshBatch::PointInstances(i * sizeof(MeshBatch::Instance));
    glDrawArraysInstanced(GL_TRIANGLES, held_[i].first, held_[i].count, 1);
  }
}

}  // namespace parklot::app
