#pragma once
// A compiled and linked shader program; each uniform is looked up by name once.

#include <epoxy/gl.h>

#include <unordered_map>

namespace parklot::app {

class GlProgram {
 public:
  // Throws std::runtime_error with the driver's log when a stage does not compile or link;
  // the shaders are the game's own, so that is a fault of the build, not of the player's data.
  GlProgram(const char* vertex, const char* fragment);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint id() const { return id_; }
  // Names are the drawing code's own literals, so their addresses serve as keys.
  GLint Uniform(const char* name) const;
  void Use() const { glUseProgram(id_); }

 private:
  GLuint id_ = 0;
  mutable std::unordered_map<const char*, GLint> uniforms_;
};

}  // namespace parklot::app
