#pragma once
// An audio service for tests: remembers every sound that started, in order, and honours the
// global pause the way the real output does (a sound asked for while paused never starts),
// and which music track plays.

#include "platform/services/audio.h"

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
    played.push_back({std::string(source), std::string(clip)});
  }
  void SetPaused(bool paused) override { paused_ = paused; }
  bool paused() const override { return paused_; }
  void PlayMusic(std::string_view track) override {
    if (music_ != track) ++musicStarts;
    music_ = track;
  }
  void StopMusic() override { music_.clear(); }
  const std::string& music() const override { return music_; }

  std::vector<Played> played;
  int heldBack = 0;  // sounds asked for while paused
  int musicStarts = 0;  // times a track began from its start

 private:
  bool paused_ = false;
  std::string music_;
};

}  // namespace parklot
