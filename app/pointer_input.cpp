/*
 * Collects what happens between two frames: Handle feeds presses and releases into one FrameInput,
 * and TakeFrame hands it over and starts an empty one. Position and held state live outside it, so
 * they last across frames. A press and release within one frame both show up, even if nothing is
 * held by then.
 */
#include "pointer_input.h"

namespace parklot::app {

void PointerInput::Press(glm::vec2 at) {
  pointer_ = at;
  frame_.taps.push_back({at, nullptr});
  frame_.pointerPressed = true;
}

void PointerInput::Release() { frame_.pointerReleased = true; }

void PointerInput::Handle(const SDL_Event& event, glm::vec2 pixelsPerPoint, glm::ivec2 drawable) {
  const glm::vec2 size(drawable);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
      mouse_held_ = true;
      Press(glm::vec2(event.button.x, event.button.y) * pixelsPerPoint);
      return;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
      mouse_held_ = false;
      pointer_ = glm::vec2(event.button.x, event.button.y) * pixelsPerPoint;
      Release();
      return;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      pointer_ = glm::vec2(event.motion.x, event.motion.y) * pixelsPerPoint;
      return;
    case SDL_FINGERDOWN:
      ++fingers_down_;
      Press(glm::vec2(event.tfinger.x, event.tfinger.y) * size);
      return;
    case SDL_FINGERUP:
      // A finger-up without a counted finger-down must not take the count below zero, or the next
      // touch would not read as held.
      if (fingers_down_ > 0) --fingers_down_;
      pointer_ = glm::vec2(event.tfinger.x, event.tfinger.y) * size;
      // With two fingers down, lifting one keeps the pointer held; the last one up is the release.
      if (fingers_down_ == 0) Release();
      return;
    case SDL_FINGERMOTION:
      pointer_ = glm::vec2(event.tfinger.x, event.tfinger.y) * size;
      return;
    default:
      return;
  }
}

FrameInput PointerInput::TakeFrame() {
  FrameInput out = std::move(frame_);
  out.pointer = pointer_;
  out.pointerHeld = mouse_held_ || fingers_down_ > 0;
  frame_ = FrameInput{};
  return out;
}

}  // namespace parklot::app
