#include "gl_batches.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <numeric>

namespace parklot::app {

QuadShape ShapeOfSprite(const std::string& sprite) {
  if (sprite == "round") return QuadShape::Round;
  if (sprite == "circle") return QuadShape::Circle;
  if (sprite == "ring") return QuadShape::Ring;
  if (sprite == "arrow") return QuadShape::Arrow;
  if (sprite == "switch_on") return QuadShape::SwitchOn;
  if (sprite == "switch_off") return QuadShape::SwitchOff;
  return QuadShape::Plain;
}

StreamBuffer::StreamBuffer(const std::vector<int>& attributeSizes) {
  stride_ = std::accumulate(attributeSizes.begin(), attributeSizes.end(), 0);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  int offset = 0;
  for (std::size_t i = 0; i < attributeSizes.size(); ++i) {
    glEnableVertexAttribArray(static_cast<GLuint>(i));
    glVertexAttribPointer(static_cast<GLuint>(i), attributeSizes[i], GL_FLOAT, GL_FALSE,
                          stride_ * static_cast<GLsizei>(sizeof(float)),
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
    offset += attributeSizes[i];
  }
  glBindVertexArray(0);
}

StreamBuffer::~StreamBuffer() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void StreamBuffer::Draw(const std::vector<float>& vertices) {
  if (vertices.empty()) return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / static_cast<std::size_t>(stride_)));
}

SolidBatch::SolidBatch() : buffer_({3, 3, 4}) {}

void SolidBatch::Add(const MeshData& mesh, const glm::mat4& model, glm::vec4 colour) {
  const glm::mat3 linear(model);
  const glm::mat3 normal = std::abs(glm::determinant(linear)) > 1e-12f ? glm::inverseTranspose(linear) : glm::mat3(1);
  for (const std::uint32_t index : mesh.indices) {
    const float* v = &mesh.vertices[static_cast<std::size_t>(index) * 6];
    const glm::vec3 p = glm::vec3(model * glm::vec4(v[0], v[1], v[2], 1));
    const glm::vec3 n = normal * glm::vec3(v[3], v[4], v[5]);
    vertices_.insert(vertices_.end(), {p.x, p.y, p.z, n.x, n.y, n.z, colour.r, colour.g, colour.b, colour.a});
  }
}

void SolidBatch::Draw(const GlProgram& program) {
  program.Use();
  buffer_.Draw(vertices_);
  vertices_.clear();
}

QuadBatch::QuadBatch(const GlProgram& program) : program_(program), buffer_({4, 2, 4, 1, 2, 1, 1}) {}

void QuadBatch::Add(const glm::vec4 (&corners)[4], const QuadStyle& style) {
  if (style.colour.a <= 0) return;
  const GLuint texture = style.shape == QuadShape::Text ? style.texture : 0;
  // Quads without a texture go with any; a text needs its own.
  if (texture && texture_ && texture != texture_) Flush();
  if (texture) texture_ = texture;
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const QuadStyle& s = style;
  for (int i : kOrder) {
    const glm::vec4& c = corners[i];
    // Shapes are cut in the quad's own 0 to 1 square; a text samples its part of the texture,
    // whose rows run from the top.
    const float u = texture ? s.uv.x + (s.uv.z - s.uv.x) * kUv[i][0] : kUv[i][0];
    const float v = texture ? s.uv.w + (s.uv.y - s.uv.w) * kUv[i][1] : kUv[i][1];
    vertices_.insert(vertices_.end(), {c.x, c.y, c.z, c.w, u, v, s.colour.r, s.colour.g, s.colour.b,
                                       s.colour.a, static_cast<float>(s.shape), s.size.x, s.size.y,
                                       static_cast<float>(s.fill), s.fillAmount});
  }
}

void QuadBatch::AddTriangle(const glm::vec4 (&corners)[3], glm::vec4 colour) {
  for (const glm::vec4& c : corners) {
    vertices_.insert(vertices_.end(),
                     {c.x, c.y, c.z, c.w, 0, 0, colour.r, colour.g, colour.b, colour.a, 0, 1, 1, 0, 1});
  }
}

void QuadBatch::Flush() {
  if (vertices_.empty()) return;
  program_.Use();
  if (texture_) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glUniform1i(program_.Uniform("uTexture"), 0);
  }
  buffer_.Draw(vertices_);
  vertices_.clear();
  texture_ = 0;
}

}  // namespace parklot::app
