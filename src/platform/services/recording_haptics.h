#pragma once
// A haptics service for tests and the headless game: remembers the pulses it played, in
// order; while switched off it plays (and so remembers) nothing. A long headless run keeps
// only the newest few.

#include "platform/services/haptics.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace parklot {

class RecordingHaptics final : public HapticsService {
 public:
  void Play(HapticPattern pattern) override {
    if (active_) {
      ++pulses;
      played.push_back(pattern);
      if (played.size() > keep) played.erase(played.begin());
    } else {
      ++suppressed;
    }
  }
  void SetActive(bool active) override { active_ = active; }
  bool active() const override { return active_; }

  // The newest `keep` pulses played, oldest first.
  std::vector<HapticPattern> played;
  std::size_t keep = std::numeric_limits<std::size_t>::max();
  long long pulses = 0;  // every pulse played
  int suppressed = 0;    // pulses asked for while switched off

 private:
  bool active_ = true;
};

}  // namespace parklot
