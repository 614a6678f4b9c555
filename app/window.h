#pragma once
// The window and its OpenGL 3.3 core context (through libepoxy), and the one place that
// owns SDL's start and end.
//
//   - portrait 540 x 960 points by default, resizable, high-DPI aware: drawing happens in
//     drawable pixels, which may be more than the window's points;
//   - F11 switches between the window and the desktop's full screen. Where no window
//     manager carries that out, the window itself is laid over the whole display and put
//     back after, so what SDL reports is always the size the window really has.

#include <SDL.h>

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace parklot::app {

struct WindowOptions {
  int width = 540;
  int height = 960;
  bool vsync = true;
  bool fullscreen = false;  // start in full screen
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
  void CoverDisplay();
  void Uncover();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  // Set while the window covers its display by itself; where it was before.
  bool covering_ = false;
  SDL_Rect uncovered_{};
};

}  // namespace parklot::app
