#include "sound.h"

#include "scenes/sound_clips.h"
#include "sound_synth.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace parklot::app {
namespace {

constexpr int kChannels = 16;

// alsa-lib prints to the terminal on its own whenever a device it is asked about is
// missing (a machine without a sound card gives a screenful). Its handler is process-wide,
// so setting it in the copy SDL will load later silences those lines.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;  // no alsa-lib, nothing to hush; the handle is kept for SDL's use
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
}

// Without /dev/snd alsa-lib has no card to open, and asking it costs a tenth of a second
// of start-up; what it could still reach through its plugins, a sound server, SDL asks
// directly. So only the servers are tried then (and the dummy driver after them, below),
// unless the player named a driver.
void SkipAlsaWithoutCards() {
  if (SDL_getenv("SDL_AUDIODRIVER") || std::filesystem::exists("/dev/snd")) return;
  std::string servers;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string_view name = SDL_GetAudioDriver(i);
    if (name != "pulseaudio" && name != "pipewire") continue;
    if (!servers.empty()) servers += ',';
    servers += name;
  }
  if (!servers.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, servers.c_str());
}

bool OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

}  // namespace

SoundFiles MakeSoundFiles() {
  SoundFiles files;
  for (std::string_view name : area::clips::kAll) {
    files.clips.emplace_back(std::string(name), WavFile(Synthesise(name)));
  }
  files.music = WavFile(Synthesise(area::clips::kMusic));
  return files;
}

MixerAudio::MixerAudio(bool verbose) {
  if (Open(verbose)) Load(MakeSoundFiles());
}

MixerAudio::MixerAudio(bool verbose, SoundFiles sounds) {
  if (Open(verbose)) Load(std::move(sounds));
}

bool MixerAudio::Open(bool verbose) {
  if (!verbose) SilenceAlsa();
  SkipAlsaWithoutCards();
  if (OpenDevice()) {
    status_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "unknown";
  } else {
    const std::string first = SDL_GetError();
    // No sound card (a server, a container): the dummy driver keeps the game's timing real.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!OpenDevice()) {
      status_ = fmt::format("no sound: {} (and the dummy driver: {})", first, SDL_GetError());
      return false;
    }
    status_ = "dummy";
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  return true;
}

void MixerAudio::Load(SoundFiles sounds) {
  for (const auto& [name, wav] : sounds.clips) {
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1)) {
      chunks_.emplace(name, chunk);
    }
  }
  music_file_ = std::move(sounds.music);
  music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(music_file_.data(), static_cast<int>(music_file_.size())), 1);
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::PlayOneShot(std::string_view, std::string_view clip) {
  if (!open_ || paused_) return;
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) Mix_PlayChannel(-1, it->second, 0);
}

void MixerAudio::SetPaused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
    if (!music_name_.empty()) Mix_ResumeMusic();
  }
}

void MixerAudio::PlayMusic(std::string_view track) {
  if (music_name_ == track) return;
  // The game has one track; any name plays it.
  music_name_ = track;
  if (!open_ || !music_) return;
  music_level_ = 0;
  ApplyMusicLevel();
  Mix_PlayMusic(music_, -1);
  if (paused_) Mix_PauseMusic();
}

void MixerAudio::StopMusic() {
  music_name_.clear();
  music_level_ = 0;
  if (open_) Mix_HaltMusic();
}

void MixerAudio::Tick(float realSeconds) {
  if (music_name_.empty()) return;
  constexpr float kDuckedLevel = 0.45f;
  const float goal = paused_ ? 0.0f : ducked_ ? kDuckedLevel : 1.0f;
  const float step = realSeconds / kMusicFadeSeconds;
  music_level_ = goal > music_level_ ? std::min(goal, music_level_ + step) : std::max(goal, music_level_ - step);
  if (!open_) return;
  ApplyMusicLevel();
  // Faded out under the pause: hold the track where it is, to go on from there.
  if (paused_ && music_level_ <= 0 && !Mix_PausedMusic()) Mix_PauseMusic();
}

void MixerAudio::ApplyMusicLevel() {
  // Loudness follows the square of the fader, so the fade sounds even.
  Mix_VolumeMusic(static_cast<int>(std::lround(MIX_MAX_VOLUME * music_level_ * music_level_)));
}

}  // namespace parklot::app
