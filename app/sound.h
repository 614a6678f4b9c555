#pragma once
// The audio service of the desktop: SDL2_mixer playing the clips and the music made at
// start-up. With no sound device it falls back to SDL's dummy driver (silent, but the game
// runs the same); if even that fails, sounds are simply not played. alsa-lib's complaints
// while SDL looks for a device are kept off the terminal unless asked for (`verbose`).
//
// The global pause pauses every channel and keeps new sounds from starting: SDL_mixer's own
// pause would let a sound started while paused play on later. The music fades out under
// the pause (an advert, the sound switched off) and back in after it; Tick does the fading.

#include "platform/services/audio.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace parklot::app {

// Every clip of the game and its music as WAV files in memory. Making them is pure
// arithmetic (a tenth of a second), so the game starts it on another thread at once.
struct SoundFiles {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> clips;
  std::vector<std::uint8_t> music;
};
SoundFiles MakeSoundFiles();

class MixerAudio final : public AudioService {
 public:
  static constexpr float kMusicFadeSeconds = 0.4f;

  // Opens the device (or the dummy one) and loads the sounds, made here or beforehand.
  explicit MixerAudio(bool verbose = false);
  MixerAudio(bool verbose, SoundFiles sounds);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void PlayOneShot(std::string_view source, std::string_view clip) override;
  void SetPaused(bool paused) override;
  bool paused() const override { return paused_; }
  void PlayMusic(std::string_view track) override;
  void StopMusic() override;
  const std::string& music() const override { return music_name_; }

  // Moves the music's volume toward where the pause wants it; once a frame, in real time.
  void Tick(float realSeconds);
  // Holds the music low (the player's pause card) without the global pause.
  void SetDucked(bool ducked) { ducked_ = ducked; }
  // 0 to 1: how loud the music is now.
  float musicLevel() const { return music_level_; }

  bool open() const { return open_; }
  // Which driver plays the sound ("dummy" when there is no device), or why there is none.
  const std::string& status() const { return status_; }

 private:
  // The device, or the dummy one; false (with the reason in status) when neither opens.
  bool Open(bool verbose);
  void Load(SoundFiles sounds);
  void ApplyMusicLevel();

  bool open_ = false;
  bool paused_ = false;
  std::string status_;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
  // The mixer streams music from memory, so the file stays here as long as the music.
  std::vector<std::uint8_t> music_file_;
  Mix_Music* music_ = nullptr;
  std::string music_name_;
  float music_level_ = 0;
  bool ducked_ = false;
};

}  // namespace parklot::app
