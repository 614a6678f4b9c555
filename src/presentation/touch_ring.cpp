/*
 * Sets the ring's alpha afresh each frame, leaving its hue alone.
 */
#include "presentation/touch_ring.h"

#include "platform/host.h"

namespace parklot {

void TouchRing::OnFrame() {
  if (ring) ring->colour.a = host().input().pointerHeld ? shownAlpha : 0;
}

}  // namespace parklot
