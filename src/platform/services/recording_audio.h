#pragma once
// An audio service for tests and the headless game: remembers the sounds that started, in
// order, and honours the global pause the way the real output does (a sound asked for while
// paused never starts), and which music track plays. A long headless run keeps only the
// newest few sounds.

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
  void PlayMusic(std::string_view track) override {
    if (music_ != track) ++musicStarts;
    music_ = track;
  }
  void StopMusic() override { music_.clear(); }
  const std::string& music() const override { return music_; }

  // The newest `keep` sounds that started, oldest first.
  std::vector<Played> played;
  std::size_t keep = std::numeric_limits<std::size_t>::max();
  long long started = 0;  // every sound that started
  int heldBack = 0;       // sounds asked for while paused
  int musicStarts = 0;    // times a track began from its start

 private:
  bool paused_ = false;
  std::string music_;
};

}  // namespace parklot
