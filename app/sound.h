#pragma once
// The audio service of the desktop: SDL2_mixer playing the clips made at start-up. With no
// sound device it falls back to SDL's dummy driver (silent, but the game runs the same);
// if even that fails, sounds are simply not played.
//
// The global pause pauses every channel and keeps new sounds from starting: SDL_mixer's own
// pause would let a sound started while paused play on later.

#include "platform/services/audio.h"

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>

namespace parklot::app {

class MixerAudio final : public AudioService {
 public:
  // Opens the device (or the dummy one) and makes every clip of the game.
  MixerAudio();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void PlayOneShot(std::string_view source, std::string_view clip) override;
  void SetPaused(bool paused) override;
  bool paused() const override { return paused_; }

  bool open() const { return open_; }
  // Which driver plays the sound ("dummy" when there is no device), or why there is none.
  const std::string& status() const { return status_; }

 private:
  bool open_ = false;
  bool paused_ = false;
  std::string status_;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
};

}  // namespace parklot::app
