/*
 * Collects quads and triangles as vertices in one CPU-side vector and draws them together. Add and
 * AddTriangle append in drawing order; Flush writes the vector to the ring, draws it and empties
 * it. Add flushes by itself when a different text texture arrives, since one call binds one
 * texture. The attribute table, the stride and both append methods describe the same vertex layout
 * and must change together.
 */
#include "gl_batches.h"

#include <cstdint>
#include <iterator>

namespace parklot::app {
namespace {

// Position, texture coordinates, colour, shape, size, fill, fill amount.
constexpr int kQuadAttributes[] = {4, 2, 4, 1, 2, 1, 1};
// The sum of kQuadAttributes: 4 + 2 + 4 + 1 + 2 + 1 + 1.
constexpr int kQuadFloats = 15;
constexpr std::size_t kQuadVertexBytes = kQuadFloats * sizeof(float);
// A full lot with its overlays and HUD takes about a fifth of this.
constexpr std::size_t kQuadBytesPerFrame = std::size_t{1} << 20;

}  // namespace

QuadShape ShapeOfSprite(std::string_view sprite) {
  if (sprite == "round") return QuadShape::Round;
  if (sprite == "circle") return QuadShape::Circle;
  if (sprite == "ring") return QuadShape::Ring;
  if (sprite == "arrow") return QuadShape::Arrow;
  if (sprite == "switch_on") return QuadShape::SwitchOn;
  if (sprite == "switch_off") return QuadShape::SwitchOff;
  return QuadShape::Plain;
}

QuadBatch::QuadBatch(const GlProgram& program) : program_(program), ring_(kQuadBytesPerFrame, kQuadVertexBytes) {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  // Must be bound before the loop: glVertexAttribPointer records the currently bound buffer in the
  // vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, ring_.buffer());
  int offset = 0;
  for (GLuint i = 0; i < std::size(kQuadAttributes); ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, kQuadAttributes[i], GL_FLOAT, GL_FALSE, static_cast<GLsizei>(kQuadVertexBytes),
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
    offset += kQuadAttributes[i];
  }
  glBindVertexArray(0);
  // Room for 65,536 floats, which is 728 quads of 90 floats, before the vector has to grow.
  vertices_.reserve(kQuadBytesPerFrame / sizeof(float) / 4);
}

QuadBatch::~QuadBatch() { glDeleteVertexArrays(1, &vao_); }

void QuadBatch::Add(const glm::vec4 (&corners)[4], const QuadStyle& style) {
  // Invisible quads leave before the texture check, so they never force a flush.
  if (style.colour.a <= 0) return;
  const GLuint texture = style.shape == QuadShape::Text ? style.texture : 0;
  // Quads without a texture go with any; a text needs its own.
  if (texture && texture_ && texture != texture_) Flush();
  // Set after the flush, which resets texture_ to 0.
  if (texture) texture_ = texture;
  // Two triangles sharing the diagonal from corner 0 to corner 2.
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const QuadStyle& s = style;
  for (int i : kOrder) {
    const glm::vec4& c = corners[i];
    // Shapes are cut in the quad's own 0 to 1 square; a text samples its part of the texture,
    // whose rows run from the top.
    const float u = texture ? s.uv.x + (s.uv.z - s.uv.x) * kUv[i][0] : kUv[i][0];
    // With uv.y 0.25 and uv.w 0.5, corners 0 and 1 get 0.5 and corners 2 and 3 get 0.25.
    const float v = texture ? s.uv.w + (s.uv.y - s.uv.w) * kUv[i][1] : kUv[i][1];
    vertices_.insert(vertices_.end(), {c.x, c.y, c.z, c.w, u, v, s.colour.r, s.colour.g, s.colour.b,
                                       s.colour.a, static_cast<float>(s.shape), s.size.x, s.size.y,
                                       static_cast<float>(s.fill), s.fillAmount});
  }
}

void QuadBatch::AddTriangle(const glm::vec4 (&corners)[3], glm::vec4 colour) {
  for (const glm::vec4& c : corners) {
    // The tail follows Add's order: shape Plain, size 1 by 1, no fill, fill amount 1.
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
  const std::size_t at = ring_.Write(vertices_.data(), vertices_.size() * sizeof(float));
  glBindVertexArray(vao_);
  // The ring returns a byte offset and the draw wants a vertex number: with 60-byte vertices, 600
  // becomes 10. The write must therefore start on a whole vertex.
  glDrawArrays(GL_TRIANGLES, static_cast<GLint>(at / kQuadVertexBytes),
               static_cast<GLsizei>(vertices_.size() / kQuadFloats));
  // Clearing keeps the capacity for the next batch.
  vertices_.clear();
  texture_ = 0;
}

}  // namespace parklot::app
