#pragma once
// The outside services of a game with no window, handed to the host the way the desktop game
// hands over its own: the local ad layer (adverts are cards nobody draws; whoever plays closes
// them through the layer), the event sinks and the tuning file in the save folder (in memory
// only without one), the build settings from the shipped file, a review flow that completes
// by itself, and audio and haptics that only record the newest of what the game asked for.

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

// The stand-ins every game shares, windowed or not: build settings, the local ad layer, the
// event sinks, the tuning file and the review flow. Returns the ad layer; `settings_error`
// says why the build settings could not be read (empty when they were).
std::shared_ptr<LocalAdLayer> ProvideLocalServices(Host& host, std::string& settings_error);

// The shared stand-ins plus audio and haptics that only record.
HeadlessServices ProvideHeadlessServices(Host& host);

}  // namespace parklot
