#pragma once
// Turns SDL's mouse and touch events into the host's frame input: every left click and every
// finger put down is one tap, at its point in drawable pixels; the pointer follows the mouse
// or the last finger that moved. SDL's mouse copies of touches are ignored, so a touch never
// counts twice.

#include "platform/host.h"

#include <SDL.h>

#include <glm/vec2.hpp>

namespace parklot::app {

class PointerInput {
 public:
  // `pixelsPerPoint` turns mouse positions (window points) into drawable pixels; touches
  // come normalised and are scaled by `drawable`.
  void Handle(const SDL_Event& event, glm::vec2 pixelsPerPoint, glm::ivec2 drawable);

  // What happened since the last call; the pointer's position and held state carry on.
  FrameInput TakeFrame();

 private:
  void Press(glm::vec2 at);
  void Release();

  FrameInput frame_;
  glm::vec2 pointer_{0};
  bool mouse_held_ = false;
  int fingers_down_ = 0;
};

}  // namespace parklot::app
