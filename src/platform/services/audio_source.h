#pragma once
// A component that sounds come from; every sound of the game goes through one, so the
// global pause of the audio service reaches all of them.

#include "platform/object.h"
#include "platform/services/audio.h"

namespace parklot {

class AudioSource : public Component {
 public:
  // Through the host's audio service; a host without one (a headless run) plays nothing.
  void PlayOneShot(const SoundClip& clip);
};

}  // namespace parklot
