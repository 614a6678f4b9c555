/*
 * Creates the sound and haptics services, registers them with the host, then adds the local ones;
 * the caller gets the same two objects back.
 */
#include "desktop_services.h"

#include "platform/log.h"
#include "scenes/local_services.h"

#include <string>
#include <utility>

namespace parklot::app {

DesktopServices ProvideServices(Host& host, bool verbose, SoundFiles sounds) {
  DesktopServices services;
  services.audio = std::make_shared<MixerAudio>(verbose, std::move(sounds));
  // A failed opening is only logged: the audio service is still provided.
  if (!services.audio->open()) log::Error("{}", services.audio->status());
  host.Provide<AudioService>(services.audio);
  services.haptics = std::make_shared<ControllerHaptics>();
  host.Provide<HapticsService>(services.haptics);

  std::string settings_error;
  ProvideLocalServices(host, settings_error);
  if (!settings_error.empty()) log::Error("{}", settings_error);
  return services;
}

}  // namespace parklot::app
