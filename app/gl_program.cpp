/*
 * Builds a shader program from two source strings and answers uniform lookups for it. The
 * constructor compiles both stages, links them and keeps just the program's id; a stage or link
 * that fails throws with the driver's log. Uniform then remembers the locations it has asked for.
 */
#include "gl_program.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

namespace parklot::app {
namespace {

GLuint Compile(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // With no log the length may be 0; the single zeroed char still gives fmt an empty, terminated
    // string.
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    throw std::runtime_error(fmt::format("{} shader does not compile: {}",
                                         stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data()));
  }
  return shader;
}

}  // namespace

GlProgram::GlProgram(const char* vertex, const char* fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are just marked for deletion here; GL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetProgramInfoLog(id_, length, nullptr, log.data());
    glDeleteProgram(id_);
    throw std::runtime_error(fmt::format("shader program does not link: {}", log.data()));
  }
}

GLint GlProgram::Uniform(const char* name) const {
  auto it = uniforms_.find(name);
  // A name the program lacks gives -1, which is stored too; glUniform calls ignore that location.
  if (it == uniforms_.end()) it = uniforms_.emplace(name, glGetUniformLocation(id_, name)).first;
  return it->second;
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

}  // namespace parklot::app
