#pragma once
// A haptics service for tests: remembers every pulse it played, in order; while switched
// off it plays (and so remembers) nothing.

#include "platform/services/haptics.h"

#include <vector>

namespace parklot {

class RecordingHaptics final : public HapticsService {
 public:
  void Play(HapticPattern pattern) override {
    if (active_) {
      played.push_back(pattern);
    } else {
      ++suppressed;
    }
  }
  void SetActive(bool active) override { active_ = active; }
  bool active() const override { return active_; }

  std::vector<HapticPattern> played;
  int suppressed = 0;  // pulses asked for while switched off

 private:
  bool active_ = true;
};

}  // namespace parklot
