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
  EXPECT_EQ(Mix_Paused(-1), 2) << "the pause silences what plays";
  audio.SetPaused(false);
  EXPECT_EQ(Mix_Paused(-1), 0);

  audio.PlayOneShot("manager", "no such clip");
  EXPECT_EQ(Mix_Playing(-1), 2);
}

}  // namespace
}  // namespace parklot::app
