/*
 * Keeps three on/off settings in the preferences store, passes them on to the audio and haptics
 * services, and plays one-shot clips through a single source. The stored settings are applied at
 * the first frame; later each toggle writes the store, applies the new value and reads it back for
 * its result. Services are looked up at each use, and when one is not found the setting is still
 * stored.
 */
#include "presentation/audio_manager.h"

#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "platform/services/haptics.h"
#include "state/preference_keys.h"

namespace parklot {
namespace {

namespace keys = preference_keys;

constexpr int kOn = 0;
constexpr int kOff = -1;

Preferences& Store() { return Host::Current().preferences(); }

// Anything but off turns off; off turns on.
int Flipped(int value) { return value != kOff ? kOff : kOn; }

RunStaticReset reset_([] { AudioManager::instance = nullptr; });

}  // namespace

// The fallback is on, for a store that has no value yet.
int AudioManager::SoundToggle() { return Store().GetInt(keys::SoundToggle, kOn); }
void AudioManager::SetSoundToggle(int value) { Store().SetInt(keys::SoundToggle, value); }
int AudioManager::MusicToggle() { return Store().GetInt(keys::MusicToggle, kOn); }
void AudioManager::SetMusicToggle(int value) { Store().SetInt(keys::MusicToggle, value); }
int AudioManager::VibrationToggle() { return Store().GetInt(keys::VibrationToggle, kOn); }
void AudioManager::SetVibrationToggle(int value) { Store().SetInt(keys::VibrationToggle, value); }

void AudioManager::OnCreate() { instance = this; }

void AudioManager::OnFirstFrame() {
  ApplySound();
  ApplyVibration();
  ApplyMusic();
}

void AudioManager::OnDestroyed() {
  // A manager created later has already taken over the pointer, and destroying the older one must
  // not clear it.
  if (instance == this) instance = nullptr;
}

void AudioManager::Play(const SoundClip& clip) {
  if (!mainSource) {
    log::Error("AudioManager on {}: no main source, so '{}' is not played", gameObject().name(), clip);
    return;
  }
  mainSource->PlayOneShot(clip);
}

void AudioManager::PlayBuy() { Play(cashRegister); }
void AudioManager::PlayParked() { Play(carParked); }
void AudioManager::PlayCarSelect() { Play(carSelect); }
void AudioManager::PlayParkSelect() { Play(parkSelect); }
void AudioManager::PlayParkSelectWrong() { Play(parkSelectWrong); }
void AudioManager::PlayCoin(bool vip) { Play(vip ? vipReward : coin); }
void AudioManager::PlayLevelUp() { Play(levelUp); }

void AudioManager::ApplySound() {
  // Only -1 pauses; any other stored value leaves the sound running.
  if (auto* audio = host().Find<AudioService>()) audio->SetPaused(SoundToggle() == kOff);
}

void AudioManager::ApplyMusic() {
  auto* audio = host().Find<AudioService>();
  // Without a track neither branch runs, so nothing is started or stopped.
  if (!audio || music.empty()) return;
  if (MusicToggle() == kOn) {
    audio->PlayMusic(music);
  } else {
    audio->StopMusic();
  }
}

void AudioManager::ApplyVibration() {
  if (auto* haptics = host().Find<HapticsService>()) haptics->SetActive(VibrationToggle() == kOn);
}

bool AudioManager::ToggleSound() {
  // The store must be written first, because applying reads it again: 0 becomes -1, the audio is
  // paused and the result is false.
  SetSoundToggle(Flipped(SoundToggle()));
  ApplySound();
  return SoundToggle() == kOn;
}

bool AudioManager::ToggleMusic() {
  SetMusicToggle(Flipped(MusicToggle()));
  ApplyMusic();
  return MusicToggle() == kOn;
}

bool AudioManager::ToggleVibration() {
  SetVibrationToggle(Flipped(VibrationToggle()));
  ApplyVibration();
  return VibrationToggle() == kOn;
}

}  // namespace parklot
