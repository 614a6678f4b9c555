#pragma once
// The game's sound effects, its music and the player's three settings. Sound drives the
// global audio pause, vibration the haptics switch, and music starts and stops the track.
// Settings are read from and written to the preferences store on every access: 0 is on, -1
// is off.

#include "platform/object.h"
#include "platform/services/audio.h"
#include "platform/services/audio_source.h"

namespace parklot {

class AudioManager : public Component {
 public:
  // The manager of the current scene, set at creation.
  static inline AudioManager* instance = nullptr;

  AudioSource* mainSource = nullptr;
  SoundClip cashRegister;
  SoundClip carParked;
  SoundClip carSelect;
  SoundClip parkSelect;
  SoundClip parkSelectWrong;
  SoundClip coin;       // a payment has landed on the counter
  SoundClip vipReward;  // ... the payment of a car whose VIP offer was claimed
  SoundClip levelUp;
  SoundClip music;      // the background track, looped while the music setting is on

  // Writing only stores the value; applying it is the flips' job.
  static int SoundToggle();
  static void SetSoundToggle(int value);
  static int MusicToggle();
  static void SetMusicToggle(int value);
  static int VibrationToggle();
  static void SetVibrationToggle(int value);

  // One-shot plays on mainSource; they overlap and ignore the settings (the pause silences them).
  void PlayBuy();
  void PlayParked();
  void PlayCarSelect();
  void PlayParkSelect();
  void PlayParkSelectWrong();
  void PlayCoin(bool vip);
  void PlayLevelUp();

  // Each flips its setting, applies it and returns whether it is on afterwards.
  bool ToggleSound();
  bool ToggleMusic();
  bool ToggleVibration();

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void Play(const SoundClip& clip);
  void ApplySound();
  void ApplyVibration();
  void ApplyMusic();
};

}  // namespace parklot
