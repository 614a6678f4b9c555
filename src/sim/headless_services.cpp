#include "sim/headless_services.h"

#include "scenes/local_services.h"

namespace parklot {

HeadlessServices ProvideHeadlessServices(Host& host) {
  HeadlessServices services;
  services.audio = std::make_shared<RecordingAudio>();
  host.Provide<AudioService>(services.audio);
  services.haptics = std::make_shared<RecordingHaptics>();
  host.Provide<HapticsService>(services.haptics);
  services.ads = ProvideLocalServices(host, services.settingsError);
  return services;
}

}  // namespace parklot
