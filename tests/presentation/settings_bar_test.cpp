/*
 * Drives the settings panel through its buttons and checks three things together: the icon shown,
 * the setting stored by AudioManager and the panel's height. The settings are reached through
 * static functions, so they can be set before the panel exists and are read when it first appears.
 * Build must run first in each test, since it creates the objects and fills in bar.
 */
#include "platform/services/audio_source.h"
#include "presentation/audio_manager.h"
#include "presentation/settings_bar.h"
#include "services/services_fixture.h"

#include <gtest/gtest.h>

namespace parklot {
namespace {

class SettingsBarTest : public ::testing::Test {
 protected:
  // An audio manager and the closed panel with its three buttons; the first frame has run.
  void Build() {
    Scene& scene = f.scene();
    {
      Scene::BuildBatch batch(scene);
      GameObject& audio = scene.CreateObject("Audio");
      audio.AddComponent<AudioManager>().mainSource = &audio.AddComponent<AudioSource>();
      GameObject& panel = scene.CreateObject("SettingsPanel");
      // A height of 0 is the closed state. Width and depth differ from 1 so that an animation
      // writing the whole scale would be noticed.
      panel.SetLocalScale({0.8f, 0, 1.2f});
      bar = &panel.AddComponent<SettingsBar>();
      bar->soundOn = "sound_on";
      bar->soundOff = "sound_off";
      bar->musicOn = "music_on";
      bar->musicOff = "music_off";
      bar->vibrationOn = "vibration_on";
      bar->vibrationOff = "vibration_off";
      // The button and image pointers are taken by reference, so each call fills in the bar's own
      // fields, here while the batch is still open.
      const auto button = [&](const char* name, Button*& b, Image*& image) {
        GameObject& o = scene.CreateObject(name, &panel);
        b = &o.AddComponent<Button>();
        image = &o.AddComponent<Image>();
      };
      button("Sound", bar->btnSound, bar->imgSound);
      button("Music", bar->btnMusic, bar->imgMusic);
      button("Vibration", bar->btnVibration, bar->imgVibration);
    }
    f.Frame();
  }

  using Icons = std::vector<std::string>;
  Icons Shown() const { return {bar->imgSound->sprite, bar->imgMusic->sprite, bar->imgVibration->sprite}; }
  glm::vec3 Scale() const { return bar->gameObject().localScale(); }

  testing::ServicesFixture f;
  SettingsBar* bar = nullptr;
};

TEST_F(SettingsBarTest, AFreshInstallShowsEveryIconOn) {
  Build();
  EXPECT_EQ(Shown(), (Icons{"sound_on", "music_on", "vibration_on"}));
  EXPECT_FALSE(bar->isOpen);
}

TEST_F(SettingsBarTest, IconsShowTheStoredSettingsOnTheFirstFrame) {
  // Only 0 means on. The last row uses 3 and 1 to show that positive values count as off, just
  // like the -1 the buttons store.
  const struct {
    int sound, music, vibration;
    Icons icons;
  } cases[] = {
      {-1, 0, 0, {"sound_off", "music_on", "vibration_on"}},
      {0, -1, 0, {"sound_on", "music_off", "vibration_on"}},
      {0, 0, -1, {"sound_on", "music_on", "vibration_off"}},
      {3, -1, 1, {"sound_off", "music_off", "vibration_off"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.icons));
    AudioManager::SetSoundToggle(c.sound);
    AudioManager::SetMusicToggle(c.music);
    AudioManager::SetVibrationToggle(c.vibration);
    Build();
    EXPECT_EQ(Shown(), c.icons);
    // Clears both objects and runs a frame, so that the next round's Build starts without the old
    // manager and panel.
    f.scene().Destroy(*f.scene().FindObject("Audio"));
    f.scene().Destroy(bar->gameObject());
    f.Frame();
  }
}

TEST_F(SettingsBarTest, EachButtonFlipsItsSettingAndIcon) {
  Build();
  // Each row names a button field, the icons expected after switching off and the getter of its
  // setting. Every round ends with the setting back on, so the next one starts from all icons on.
  const struct {
    Button* SettingsBar::*button;
    Icons afterOff;
    int (*stored)();
  } cases[] = {
      {&SettingsBar::btnSound, {"sound_off", "music_on", "vibration_on"}, &AudioManager::SoundToggle},
      {&SettingsBar::btnMusic, {"sound_on", "music_off", "vibration_on"}, &AudioManager::MusicToggle},
      {&SettingsBar::btnVibration, {"sound_on", "music_on", "vibration_off"}, &AudioManager::VibrationToggle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.afterOff));
    ASSERT_TRUE((bar->*c.button)->Click());
    EXPECT_EQ(Shown(), c.afterOff);
    EXPECT_EQ(c.stored(), -1);
    ASSERT_TRUE((bar->*c.button)->Click());
    EXPECT_EQ(Shown(), (Icons{"sound_on", "music_on", "vibration_on"}));
    EXPECT_EQ(c.stored(), 0);
  }
}

TEST_F(SettingsBarTest, TheSoundButtonSwitchesTheGlobalPause) {
  Build();
  bar->btnSound->Click();
  EXPECT_TRUE(f.audio->paused());
  bar->btnMusic->Click();
  EXPECT_TRUE(f.audio->paused()) << "music drives nothing";
  bar->btnSound->Click();
  EXPECT_FALSE(f.audio->paused());
}

TEST_F(SettingsBarTest, ThePanelOpensAndClosesByItsHeightOverAFifthOfASecond) {
  Build();
  bar->ToggleOpen();
  EXPECT_TRUE(bar->isOpen);
  f.Run(0.1);
  EXPECT_GT(Scale().y, 0.0f);
  EXPECT_LT(Scale().y, 1.0f);
  // The total is 0.22 s, just past the 0.2 s move, so the end value can be compared exactly.
  f.Run(0.12);
  EXPECT_EQ(Scale(), glm::vec3(0.8f, 1, 1.2f)) << "width and depth untouched";
  bar->ToggleOpen();
  EXPECT_FALSE(bar->isOpen);
  f.Run(0.22);
  EXPECT_EQ(Scale(), glm::vec3(0.8f, 0, 1.2f));
}

TEST_F(SettingsBarTest, ASecondTapWithinTheMoveJumpsItToItsEndAndMovesBackFromThere) {
  Build();
  bar->ToggleOpen();
  f.Run(0.1);
  const float midway = Scale().y;
  ASSERT_GT(midway, 0.0f);
  ASSERT_LT(midway, 1.0f);
  bar->ToggleOpen();
  // No frame has run since the second tap, so the jump happens inside ToggleOpen. The closing then
  // starts from the full height and takes its whole 0.2 s, not just the part already opened.
  EXPECT_EQ(Scale().y, 1.0f) << "the opening jumped to its end";
  EXPECT_FALSE(bar->isOpen);
  f.Run(0.1);
  EXPECT_GT(Scale().y, 0.0f);
  EXPECT_LT(Scale().y, 1.0f);
  f.Run(0.12);
  EXPECT_EQ(Scale(), glm::vec3(0.8f, 0, 1.2f));
}

TEST_F(SettingsBarTest, ThePanelMovesOnGameTime) {
  Build();
  f.host->time().SetTimeScale(0);
  bar->ToggleOpen();
  // Five times the length of the move, but no game time passes. The tap is not lost: the opening
  // runs in full once the scale is back at 1.
  f.Run(1);
  EXPECT_EQ(Scale().y, 0.0f);
  f.host->time().SetTimeScale(1);
  f.Run(0.22);
  EXPECT_EQ(Scale().y, 1.0f);
}

}  // namespace
}  // namespace parklot
