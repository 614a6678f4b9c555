/*
 * Reads the back buffer as RGBA, turns it into top-down RGB rows and hands these to stb's PNG
 * writer.
 */
#include "screenshot.h"

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace parklot::app {

bool WriteScreenshot(const std::filesystem::path& file, glm::ivec2 size, std::string& error) {
  if (size.x <= 0 || size.y <= 0) {
    error = fmt::format("cannot write {}: the window has no pixels", file.string());
    return false;
  }
  const auto w = static_cast<std::size_t>(size.x);
  const auto h = static_cast<std::size_t>(size.y);
  std::vector<unsigned char> pixels(w * h * 4);
  glReadBuffer(GL_BACK);
  // Rows must follow each other without padding, since the copy below finds them by w * 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL's rows run bottom up, a picture's top down; the window has no use for alpha.
  std::vector<unsigned char> rows(w * h * 3);
  for (std::size_t y = 0; y < h; ++y) {
    // With h = 3, output row 0 comes from OpenGL's row 2.
    const unsigned char* from = &pixels[(h - 1 - y) * w * 4];
    unsigned char* to = &rows[y * w * 3];
    for (std::size_t x = 0; x < w; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
  }
  // Cleared so that an old errno is not reported as the cause; if it stays 0, the message is a
  // general one.
  errno = 0;
  if (!stbi_write_png(file.c_str(), size.x, size.y, 3, rows.data(), size.x * 3)) {
    error = fmt::format("cannot write {}: {}", file.string(), errno ? std::strerror(errno) : "the PNG writer failed");
    return false;
  }
  return true;
}

}  // namespace parklot::app
