#include "sim/headless_services.h"

#include "scenes/local_services.h"

#include <cstddef>

namespace parklot {

HeadlessServices ProvideHeadlessServices(Host& host) {
  // A run of many game hours must not grow with them: only the newest sounds and pulses stay.
  constexpr std::size_t kKept = 64;
  HeadlessServices services;
  services.audio = std::make_shared<RecordingAudio>();
  services.audio->keep = kKept;
  host.Provide<AudioService>(services.audio);
  services.haptics = std::make_shared<RecordingHaptics>();
  services.haptics->keep = kKept;
  host.Provide<HapticsService>(services.haptics);
  services.ads = ProvideLocalServices(host, services.settingsError);
  return services;
}

}  // namespace parklot
