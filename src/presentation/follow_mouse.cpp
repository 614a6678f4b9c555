#include "presentation/follow_mouse.h"

#include "platform/host.h"

namespace parklot {

void FollowMouse::OnFrame() {
  const FrameInput& input = host().input();
  const Viewport& screen = host().viewport();
  // The pointer comes with its origin at the top left; the parent's y runs up from the centre.
  const float from_bottom = static_cast<float>(screen.height) - input.pointer.y;
  gameObject().SetLocalPosition({input.pointer.x - static_cast<float>(screen.width / 2),
                                 from_bottom - static_cast<float>(screen.height / 2), 0});

  TweenEngine& tweens = host().tweens();
  if (input.pointerPressed) {
    tweens.Kill(&gameObject());
    tweens.Scale(gameObject(), glm::vec3(kPressedScale), kScaleSeconds);
  }
  if (input.pointerReleased) {
    tweens.Kill(&gameObject());
    tweens.Scale(gameObject(), glm::vec3(1), kScaleSeconds);
  }
}

}  // namespace parklot
