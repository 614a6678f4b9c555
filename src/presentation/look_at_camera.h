#pragma once
// Keeps an object (a sign, a floating label) turned toward the main camera.

#include "platform/object.h"

namespace parklot {

class LookAtCamera : public Component {
 protected:
  void OnFrame() override;
};

}  // namespace parklot
