#pragma once
// Flat quads gathered on the CPU during a pass and drawn with as few calls as possible: a
// software renderer pays for every draw call, far more than for the few thousand vertices
// the lot has. Sprites, UI images and texts carry their shape, fill and colour per vertex
// and are drawn in order; a change of texture starts a new call. (Meshes: mesh_batch.h.)

#include "gl_program.h"
#include "vertex_ring.h"

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string_view>
#include <vector>

namespace parklot::app {

// The shapes the flat program cuts out of a quad; sprite names choose them: "round",
// "circle", "ring", "arrow", "switch_on", "switch_off"; any other name is a plain quad.
enum class QuadShape { Plain = 0, Round = 1, Circle = 2, Ring = 3, Arrow = 4, Text = 5, SwitchOn = 6, SwitchOff = 7 };
QuadShape ShapeOfSprite(std::string_view sprite);

enum class QuadFill { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };

struct QuadStyle {
  glm::vec4 colour{1};
  QuadShape shape = QuadShape::Plain;
  glm::vec2 size{1};  // the quad's size in its own units, for corner radii
  QuadFill fill = QuadFill::None;
  float fillAmount = 1;
  GLuint texture = 0;  // for QuadShape::Text
  glm::vec4 uv{0, 0, 1, 1};  // for QuadShape::Text: u0, v0 (top), u1, v1 (bottom) in the texture
};

class QuadBatch {
 public:
  explicit QuadBatch(const GlProgram& program);
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  // `corners` are the quad's corners in clip space, in the order (0,0), (1,0), (1,1), (0,1)
  // of its texture coordinates.
  void Add(const glm::vec4 (&corners)[4], const QuadStyle& style);
  // A plain triangle of one colour.
  void AddTriangle(const glm::vec4 (&corners)[3], glm::vec4 colour);
  // Draws what is gathered, in order; needed before any change of drawing state.
  void Flush();
  // After the frame's last flush.
  void EndFrame() { ring_.EndFrame(); }

 private:
  const GlProgram& program_;
  VertexRing ring_;
  GLuint vao_ = 0;
  std::vector<float> vertices_;
  GLuint texture_ = 0;
};

}  // namespace parklot::app
