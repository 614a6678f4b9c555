/*
 * Runs MixerAudio on SDL's dummy audio driver and asks SDL_mixer itself what is playing or paused,
 * so the checks do not rest on the class's own account alone. Effects are followed by channel
 * counts, and the music by its fade level, which the tests move on through Tick.
 */
#include "sound.h"

#include "scenes/sound_clips.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace parklot::app {
namespace {

// The dummy driver plays in real time without a sound card, so channels really run.
class MixerAudioTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the driver is chosen before a MixerAudio opens the
  // device.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(MixerAudioTest, PlaysTheGamesClipsAndHoldsBackNewOnesWhilePaused) {
  MixerAudio audio;
  ASSERT_TRUE(audio.open()) << audio.status();
  EXPECT_EQ(audio.status(), "dummy");

  audio.SetPaused(true);
  EXPECT_TRUE(audio.paused());
  audio.PlayOneShot("car", area::clips::kHorn);
  EXPECT_EQ(Mix_Playing(-1), 0) << "a sound asked for while paused never starts";
  audio.SetPaused(false);
  EXPECT_EQ(Mix_Playing(-1), 0) << "not even later, when the pause ends";

  audio.PlayOneShot("manager", area::clips::kCashRegister);
  audio.PlayOneShot("manager", area::clips::kCarSelect);
  EXPECT_EQ(Mix_Playing(-1), 2) << "one-shots overlap";
  audio.SetPaused(true);
  // Passing -1 counts over all channels. A paused channel still counts as playing, so Mix_Playing
  // could not show the pause.
  EXPECT_EQ(Mix_Paused(-1), 2) << "the pause silences what plays";
  audio.SetPaused(false);
  EXPECT_EQ(Mix_Paused(-1), 0);

  audio.PlayOneShot("manager", "no such clip");
  EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(MixerAudioTest, TheMusicLoopsFadesUnderThePauseAndStops) {
  MixerAudio audio;
  ASSERT_TRUE(audio.open()) << audio.status();
  audio.PlayMusic(area::clips::kMusic);
  EXPECT_EQ(audio.music(), area::clips::kMusic);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(audio.musicLevel(), 0) << "it fades in";
  // Tick is told how many seconds have passed, so half the fade time gives half the level without
  // waiting.
  audio.Tick(MixerAudio::kMusicFadeSeconds / 2);
  EXPECT_NEAR(audio.musicLevel(), 0.5f, 1e-4);
  audio.Tick(1);
  EXPECT_EQ(audio.musicLevel(), 1);

  audio.PlayMusic(area::clips::kMusic);
  // A restart would have put the level back to 0 for a new fade.
  EXPECT_EQ(audio.musicLevel(), 1) << "asked again, it goes on";

  audio.SetPaused(true);
  audio.Tick(0.01f);
  // The music is paused only once its level reaches 0, and 0.01 seconds is too short for that.
  EXPECT_EQ(Mix_PausedMusic(), 0) << "still fading out";
  audio.Tick(1);
  EXPECT_EQ(audio.musicLevel(), 0);
  EXPECT_EQ(Mix_PausedMusic(), 1);
  audio.SetPaused(false);
  EXPECT_EQ(Mix_PausedMusic(), 0);
  audio.Tick(1);
  EXPECT_EQ(audio.musicLevel(), 1);

  audio.SetDucked(true);
  audio.Tick(1);
  // Ducking lowers the music but keeps it running, unlike the pause, which takes it down to 0.
  EXPECT_GT(audio.musicLevel(), 0);
  EXPECT_LT(audio.musicLevel(), 1);
  EXPECT_EQ(Mix_PausedMusic(), 0);

  audio.StopMusic();
  EXPECT_EQ(audio.music(), "");
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

}  // namespace
}  // namespace parklot::app
