#pragma once
// A vertex buffer of fixed capacity that each frame appends its dynamic geometry to. It is cut
// in parts used by successive frames in turn, so what a frame writes never lands on data an
// earlier frame may still be drawing from (a fence says when that frame is done), and writes
// go in without the driver waiting or reallocating. It grows only when a frame needs more
// than it ever did.

#include <epoxy/gl.h>

#include <array>
#include <cstddef>

namespace parklot::app {

class VertexRing {
 public:
  // `alignment` is the vertex size in bytes: every write starts on a whole vertex.
  VertexRing(std::size_t bytesPerFrame, std::size_t alignment);
  ~VertexRing();
  VertexRing(const VertexRing&) = delete;
  VertexRing& operator=(const VertexRing&) = delete;

  GLuint buffer() const { return vbo_; }
  std::size_t bytesPerFrame() const { return part_bytes_; }
  // Copies `bytes` into this frame's part and leaves the buffer bound to GL_ARRAY_BUFFER; the
  // byte offset in the buffer the data starts at, a multiple of the alignment.
  std::size_t Write(const void* data, std::size_t bytes);
  // Closes this frame's part; the next frame writes to the next one.
  void EndFrame();

 private:
  static constexpr int kParts = 3;

  void Grow(std::size_t bytesPerFrame);

  GLuint vbo_ = 0;
  std::size_t alignment_;
  std::size_t part_bytes_ = 0;
  int part_ = 0;
  std::size_t used_ = 0;
  std::array<GLsync, kParts> fences_{};
};

}  // namespace parklot::app
