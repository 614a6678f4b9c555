#pragma once
// Makes its object, a direct child of a HUD layer, measure in screen pixels with its origin at the
// screen's centre and y up, whatever the window: what FollowMouse expects of its parent.

#include "platform/object.h"

namespace parklot {

class ScreenPixels : public Component {
 protected:
  void OnFrame() override;
};

}  // namespace parklot
