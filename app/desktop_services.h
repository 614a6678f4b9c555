#pragma once
// The outside services of the desktop game, handed to the host: sound and haptics played
// here, and the local stand-ins of the rest (adverts shown as cards, event logs and tuning
// in the save folder, build settings from the shipped file, a review flow that completes
// by itself).

#include "haptics.h"
#include "sound.h"

#include "platform/host.h"

#include <memory>

namespace parklot::app {

struct DesktopServices {
  std::shared_ptr<MixerAudio> audio;
  std::shared_ptr<ControllerHaptics> haptics;
};

// `verbose` lets the sound drivers' own complaints through to the terminal. `sounds` are
// the game's sounds made beforehand (MakeSoundFiles).
DesktopServices ProvideServices(Host& host, bool verbose, SoundFiles sounds);

}  // namespace parklot::app
