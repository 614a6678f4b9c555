#include "ground_mesh.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdint>

namespace parklot::app {
namespace {

const char* kGroundVertex = R"(#version 330 core
layout(location = 0) in vec2 aGround;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProj;
flat out vec4 vColour;
void main() {
  vColour = aColour;
  gl_Position = uViewProj * vec4(aGround.x, 0.0, aGround.y, 1.0);
})";

const char* kGroundFragment = R"(#version 330 core
flat in vec4 vColour;
out vec4 frag;
void main() {
  frag = vColour;
})";

constexpr int kFloats = 6;  // ground x, z; colour

void* At(std::size_t bytes) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(bytes)); }

}  // namespace

GroundMesh::GroundMesh() : program_(kGroundVertex, kGroundFragment) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kFloats * sizeof(float), At(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kFloats * sizeof(float), At(2 * sizeof(float)));
  glBindVertexArray(0);
}

GroundMesh::~GroundMesh() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

bool GroundMesh::Holds(const std::vector<const area::DrivableGround*>& grounds) const {
  if (grounds.size() != held_.size()) return false;
  for (std::size_t i = 0; i < grounds.size(); ++i) {
    const Source now{grounds[i]->gameObject().id(), grounds[i]->triangles().size(), grounds[i]->colour};
    if (!(now == held_[i])) return false;
  }
  return true;
}

void GroundMesh::Fill(const std::vector<const area::DrivableGround*>& grounds) {
  held_.clear();
  staging_.clear();
  opaque_ = true;
  for (const area::DrivableGround* ground : grounds) {
    held_.push_back({ground->gameObject().id(), ground->triangles().size(), ground->colour});
    const glm::vec4 c = ground->colour;
    opaque_ = opaque_ && c.a >= 1;
    for (const auto& t : ground->triangles()) {
      for (const glm::vec2& p : t) staging_.insert(staging_.end(), {p.x, p.y, c.r, c.g, c.b, c.a});
    }
  }
  vertices_ = static_cast<GLsizei>(staging_.size() / kFloats);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size() * sizeof(float)), staging_.data(),
               GL_STATIC_DRAW);
}

void GroundMesh::Draw(const std::vector<const area::DrivableGround*>& grounds, const glm::mat4& viewProj) {
  if (!Holds(grounds)) Fill(grounds);
  if (vertices_ == 0) return;
  program_.Use();
  glUniformMatrix4fv(program_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glDepthMask(GL_FALSE);
  if (opaque_) glDisable(GL_BLEND);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, vertices_);
  glEnable(GL_BLEND);
}

}  // namespace parklot::app
