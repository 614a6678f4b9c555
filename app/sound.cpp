#include "sound.h"

#include "scenes/sound_clips.h"
#include "sound_synth.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdlib>

namespace parklot::app {
namespace {

constexpr int kChannels = 16;

bool OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

}  // namespace

MixerAudio::MixerAudio() {
  if (OpenDevice()) {
    status_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "unknown";
  } else {
    const std::string first = SDL_GetError();
    // No sound card (a server, a container): the dummy driver keeps the game's timing real.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!OpenDevice()) {
      status_ = fmt::format("no sound: {} (and the dummy driver: {})", first, SDL_GetError());
      return;
    }
    status_ = "dummy";
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  for (std::string_view name : area::clips::kAll) {
    const std::vector<std::uint8_t> wav = WavFile(Synthesise(name));
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1)) {
      chunks_.emplace(std::string(name), chunk);
    }
  }
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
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
  }
}

}  // namespace parklot::app
