#pragma once
// The window and its OpenGL 3.3 core context (through libepoxy), and the one place that
// owns SDL's start and end.
//
//   - portrait 540 x 960 points by default, resizable, high-DPI aware: drawing happens in
//     drawable pixels, which may be more than the window's points;
//   - F11 switches between the window and the desktop's full screen.

#include <SDL.h>

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace parklot::app {

struct WindowOptions {
  int width = 540;
  int height = 960;
  bool vsync = true;
};

class Window {
 public:
  // Nothing when no display can be opened; `error` then holds one line saying why.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  // The drawable size in pixels.
  glm::ivec2 drawableSize() const;
  // Pixels per window point, for turning mouse positions into drawable pixels.
  glm::vec2 pixelsPerPoint() const;
  void ToggleFullscreen();
  void Swap();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace parklot::app
