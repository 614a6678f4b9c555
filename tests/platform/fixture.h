#pragma once
// A headless host with a manual clock and an in-memory store, stepped at a fixed rate.

#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"

#include <memory>
#include <string>
#include <vector>

namespace parklot::testing {

class HostFixture {
 public:
  explicit HostFixture(std::uint64_t seed = 7) {
    ResetRunStatics();
    log::SetEcho(false);
    clock = std::make_shared<ManualWallClock>(TicksFromDate(2026, 6, 1, 12));
    Host::Config config;
    config.seed = seed;
    config.clock = clock;
    host = std::make_unique<Host>(config);
  }
  ~HostFixture() {
    host.reset();
    ResetRunStatics();
  }

  Scene& scene() { return host->scene(); }

  // Steps whole frames of `dt` seconds until `seconds` have passed; the clock moves along.
  void Run(double seconds, float dt = 1.0f / 60) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) Frame(dt);
  }
  void Frame(float dt = 1.0f / 60, const FrameInput& input = {}) {
    clock->AdvanceSeconds(dt);
    host->Step(dt, input);
  }
  void Tap(GameObject& object) {
    FrameInput input;
    input.taps.push_back({{0, 0}, &object});
    Frame(1.0f / 60, input);
  }

  std::shared_ptr<ManualWallClock> clock;
  std::unique_ptr<Host> host;
};

}  // namespace parklot::testing
