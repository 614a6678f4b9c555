#pragma once
// An audio service for tests and the headless game: remembers the sounds that started, in
// order, and honours the global pause the way the real output does (a sound asked for while
// paused never starts). A long headless run keeps only the newest few.

#include "platform/services/audio.h"

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace parklot {

class RecordingAudio final : public AudioService {
 public:
  struct Played {
    std::string source;
    std::string clip;
  };

  void PlayOneShot(std::string_view source, std::string_view clip) override {
    if (paused_) {
      ++heldBack;
      return;
    }
    ++started;
    played.push_back({std::string(source), std::string(clip)});
    if (played.size() > keep) played.erase(played.begin());
  }
  void SetPaused(bool paused) override { paused_ = paused; }
  bool paused() const override { return paused_; }

  // The newest `keep` sounds that started, oldest first.
  std::vector<Played> played;
  std::size_t keep = std::numeric_limits<std::size_t>::max();
  long long started = 0;  // every sound that started
  int heldBack = 0;       // sounds asked for while paused

 private:
  bool paused_ = false;
};

}  // namespace parklot
