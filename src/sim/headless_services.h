#pragma once
// The outside services of a game with no window: the local stand-ins every game shares (adverts
// are cards nobody draws; whoever plays closes them through the layer), plus audio and haptics
// that only record the newest of what the game asked for.

#include "platform/host.h"
#include "platform/services/local_ad_layer.h"
#include "platform/services/recording_audio.h"
#include "platform/services/recording_haptics.h"

#include <memory>
#include <string>

namespace parklot {

struct HeadlessServices {
  std::shared_ptr<LocalAdLayer> ads;
  std::shared_ptr<RecordingAudio> audio;
  std::shared_ptr<RecordingHaptics> haptics;
  // Why the build settings could not be read; empty when they were. Without them the ad
  // layer is never started, as in the desktop game.
  std::string settingsError;
};

HeadlessServices ProvideHeadlessServices(Host& host);

}  // namespace parklot
