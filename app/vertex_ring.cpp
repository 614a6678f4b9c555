#include "vertex_ring.h"

#include <cstdint>
#include <cstring>

namespace parklot::app {
namespace {

std::size_t RoundUp(std::size_t n, std::size_t step) { return (n + step - 1) / step * step; }

}  // namespace

VertexRing::VertexRing(std::size_t bytesPerFrame, std::size_t alignment) : alignment_(alignment) {
  glGenBuffers(1, &vbo_);
  Grow(bytesPerFrame);
}

VertexRing::~VertexRing() {
  for (GLsync fence : fences_) {
    if (fence) glDeleteSync(fence);
  }
  glDeleteBuffers(1, &vbo_);
}

void VertexRing::Grow(std::size_t bytesPerFrame) {
  part_bytes_ = RoundUp(bytesPerFrame, alignment_);
  // Fresh storage: draws already made keep the old one, so no fence covers the new.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(part_bytes_ * kParts), nullptr, GL_STREAM_DRAW);
  for (GLsync& fence : fences_) {
    if (fence) glDeleteSync(fence);
    fence = nullptr;
  }
  used_ = 0;
}

std::size_t VertexRing::Write(const void* data, std::size_t bytes) {
  if (RoundUp(used_, alignment_) + bytes > part_bytes_) Grow(2 * (RoundUp(used_, alignment_) + bytes));
  if (GLsync& fence = fences_[static_cast<std::size_t>(part_)]) {
    // Frames later than this part's last one have been drawn in between, so it is long done
    // on any driver that does not queue more than a couple of frames.
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64{1'000'000'000});
    glDeleteSync(fence);
    fence = nullptr;
  }
  const std::size_t at = static_cast<std::size_t>(part_) * part_bytes_ + RoundUp(used_, alignment_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Unsynchronised: nothing in flight reads this range (see above), and a synchronised write
  // would make a software renderer finish every draw of the frame so far first.
  void* to = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                              GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (to) {
    std::memcpy(to, data, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
  }
  used_ = at + bytes - static_cast<std::size_t>(part_) * part_bytes_;
  return at;
}

void VertexRing::EndFrame() {
  GLsync& fence = fences_[static_cast<std::size_t>(part_)];
  if (fence) glDeleteSync(fence);
  fence = used_ > 0 ? glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0) : nullptr;
  part_ = (part_ + 1) % kParts;
  used_ = 0;
}

}  // namespace parklot::app
