#pragma once
// Keeps an object under the pointer and lets it shrink a little while the primary button is
// held. The object's parent measures in pixels with its origin at the screen's centre, y up.

#include "platform/object.h"

namespace parklot {

class FollowMouse : public Component {
 public:
  static constexpr float kPressedScale = 0.9f;
  static constexpr float kScaleSeconds = 0.1f;

 protected:
  void OnFrame() override;
};

}  // namespace parklot
