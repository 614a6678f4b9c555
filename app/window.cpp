#include "window.h"

#include "window_manager.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

namespace parklot::app {
namespace {

SDL_Window* CreateWindow(const WindowOptions& options) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // No multisampling: a software renderer pays double for it, and the flat shapes smooth
  // their own edges.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  return SDL_CreateWindow("Parklot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                          flags);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  // Touches are read as touches; SDL's mouse copies of them would count every tap twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Without a Wayland display there is no point in asking for one (its library complains on
  // the terminal when asked): X11 remains.
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    error = fmt::format("no display to open the game's window on ({})", SDL_GetError());
    return nullptr;
  }
  // Without a display SDL falls back to drawing off screen; a player would see nothing, so
  // that only counts when asked for by name (SDL_VIDEODRIVER=offscreen, for headless runs).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcmp(asked, driver) == 0)) {
    SDL_Quit();
    error = "no display to open the game's window on (no X11 or Wayland display is set)";
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  window->window_ = CreateWindow(options);
  if (window->window_) window->context_ = SDL_GL_CreateContext(window->window_);
  if (!window->window_ || !window->context_) {
    error = fmt::format("cannot open an OpenGL 3.3 window ({})", SDL_GetError());
    return nullptr;
  }
  if (epoxy_gl_version() < 33) {
    error = fmt::format("OpenGL 3.3 is needed, the display offers {}.{}", epoxy_gl_version() / 10,
                        epoxy_gl_version() % 10);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  if (options.fullscreen) window->ToggleFullscreen();
  return window;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::vec2 Window::pixelsPerPoint() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const glm::ivec2 d = drawableSize();
  return {w > 0 ? static_cast<float>(d.x) / static_cast<float>(w) : 1.0f,
          h > 0 ? static_cast<float>(d.y) / static_cast<float>(h) : 1.0f};
}

void Window::ToggleFullscreen() {
  if (covering_) {
    Uncover();
  } else if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    SDL_SetWindowFullscreen(window_, 0);
  } else if (DesktopDoesFullscreen(window_)) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    CoverDisplay();
  }
}

// The X server applies a move and a resize of its own accord when no window manager stands
// between, and SDL hears the real size back from it.
void Window::CoverDisplay() {
  SDL_Rect display{};
  const int index = SDL_GetWindowDisplayIndex(window_);
  if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return;
  SDL_GetWindowPosition(window_, &uncovered_.x, &uncovered_.y);
  SDL_GetWindowSize(window_, &uncovered_.w, &uncovered_.h);
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  SDL_RaiseWindow(window_);
  covering_ = true;
}

void Window::Uncover() {
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowSize(window_, uncovered_.w, uncovered_.h);
  SDL_SetWindowPosition(window_, uncovered_.x, uncovered_.y);
  covering_ = false;
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace parklot::app
