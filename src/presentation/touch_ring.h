#pragma once
// The ring a touch leaves on the screen: shown while the pointer is held, so a mouse resting
// over the lot draws nothing over it. FollowMouse on the same object moves and dips it.

#include "platform/object.h"
#include "platform/ui.h"

namespace parklot {

class TouchRing : public Component {
 public:
  Image* ring = nullptr;
  float shownAlpha = 0.3f;

 protected:
  void OnFrame() override;
};

}  // namespace parklot
