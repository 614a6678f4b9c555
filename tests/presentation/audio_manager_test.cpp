/*
 * Checks how the stored sound, music and vibration settings reach the audio and haptics services
 * through an AudioManager. The static accessors read and write the stored numbers only, while the
 * manager's toggles flip a number, store it and apply it at once. A newly built manager applies
 * what is stored on its first frame, so the fixture runs one frame before each test body. Results
 * are read from what the services recorded as played, held back or started.
 */
#include "platform/services/audio_source.h"
#include "presentation/audio_manager.h"
#include "services/services_fixture.h"

#include <gtest/gtest.h>

namespace parklot {
namespace {

// The scene's audio manager with its source and the five clips, as an area scene holds it.
AudioManager& MakeManager(Scene& scene) {
  // The object's name is what a played entry reports as its source, so the test of the main source
  // depends on it.
  GameObject& object = scene.CreateObject("Audio");
  Scene::BuildBatch batch(scene);
  auto& manager = object.AddComponent<AudioManager>();
  manager.mainSource = &object.AddComponent<AudioSource>();
  manager.cashRegister = "cash_register";
  manager.carParked = "car_parked";
  manager.carSelect = "car_select";
  manager.parkSelect = "park_select";
  manager.parkSelectWrong = "park_select_wrong";
  manager.music = "music";
  return manager;
}

class AudioManagerTest : public ::testing::Test {
 protected:
  // The horn sits on a separate object, so it stands for a sound that does not pass through the
  // manager.
  AudioManagerTest() : manager(MakeManager(f.scene())), horn(f.scene().CreateObject("Car").AddComponent<AudioSource>()) {
    f.Frame();
  }

  // Every effect once, then a horn elsewhere; returns the clips heard.
  std::vector<std::string> PlayEverything() {
    // Drops what earlier calls recorded, so the returned list holds this round alone.
    f.audio->played.clear();
    manager.PlayBuy();
    manager.PlayParked();
    manager.PlayCarSelect();
    manager.PlayParkSelect();
    manager.PlayParkSelectWrong();
    horn.PlayOneShot("horn");
    std::vector<std::string> clips;
    for (const auto& p : f.audio->played) clips.push_back(p.clip);
    return clips;
  }

  // Must stay declared ahead of the two references: members are initialised in declaration order,
  // and both are built from f.scene().
  testing::ServicesFixture f;
  AudioManager& manager;
  AudioSource& horn;
};

// The order follows the calls in PlayEverything, since the vectors are compared element by
// element.
const std::vector<std::string> kEverything{"cash_register", "car_parked", "car_select", "park_select",
                                           "park_select_wrong", "horn"};

TEST_F(AudioManagerTest, AFreshInstallHasEverySettingOn) {
  EXPECT_EQ(AudioManager::instance, &manager);
  EXPECT_EQ(AudioManager::SoundToggle(), 0);
  EXPECT_EQ(AudioManager::MusicToggle(), 0);
  EXPECT_EQ(AudioManager::VibrationToggle(), 0);
  EXPECT_FALSE(f.audio->paused());
  EXPECT_TRUE(f.haptics->active());
  EXPECT_EQ(PlayEverything(), kEverything);
}

TEST_F(AudioManagerTest, EffectsPlayOnTheMainSourceAndOverlap) {
  manager.PlayParked();
  manager.PlayParked();
  // Both plays fall within the same frame, and the second must neither replace nor swallow the
  // first.
  ASSERT_EQ(f.audio->played.size(), 2u);
  for (const auto& p : f.audio->played) {
    EXPECT_EQ(p.source, "Audio");
    EXPECT_EQ(p.clip, "car_parked");
  }
}

TEST_F(AudioManagerTest, SoundOffSilencesEverySoundIncludingOnesPlayedElsewhere) {
  // A toggle returns the new state, so false here means that sound is now off.
  EXPECT_FALSE(manager.ToggleSound());
  EXPECT_EQ(AudioManager::SoundToggle(), -1);
  EXPECT_TRUE(f.audio->paused());
  EXPECT_TRUE(PlayEverything().empty());
  // The five effects and the horn make six; each is counted as held back instead of being recorded
  // as played.
  EXPECT_EQ(f.audio->heldBack, 6);
  EXPECT_TRUE(manager.ToggleSound());
  EXPECT_EQ(AudioManager::SoundToggle(), 0);
  EXPECT_EQ(PlayEverything(), kEverything);
}

TEST_F(AudioManagerTest, TheMusicSwitchStartsAndStopsTheTrackAndTouchesNothingElse) {
  EXPECT_EQ(f.audio->music(), "music") << "on by default from the first frame";
  EXPECT_FALSE(manager.ToggleMusic());
  EXPECT_EQ(AudioManager::MusicToggle(), -1);
  EXPECT_EQ(f.audio->music(), "");
  EXPECT_FALSE(f.audio->paused());
  EXPECT_TRUE(f.haptics->active());
  EXPECT_EQ(PlayEverything(), kEverything);
  EXPECT_TRUE(manager.ToggleMusic());
  EXPECT_EQ(AudioManager::MusicToggle(), 0);
  EXPECT_EQ(f.audio->music(), "music");
  // One start came from the fixture's first frame and the other from switching the music back on.
  EXPECT_EQ(f.audio->musicStarts, 2);

  // Sound off silences the music through the pause but keeps its place in the track.
  EXPECT_FALSE(manager.ToggleSound());
  EXPECT_EQ(f.audio->music(), "music");
  EXPECT_TRUE(f.audio->paused());
}

TEST_F(AudioManagerTest, VibrationOffStopsEveryPulseUntilSwitchedOnAgain) {
  EXPECT_FALSE(manager.ToggleVibration());
  EXPECT_FALSE(f.haptics->active());
  HapticsService& haptics = *f.haptics;
  for (auto pattern : {HapticPattern::Selection, HapticPattern::Failure, HapticPattern::Success,
                       HapticPattern::RigidImpact, HapticPattern::SoftImpact}) {
    haptics.Play(pattern);
  }
  EXPECT_TRUE(f.haptics->played.empty());
  EXPECT_TRUE(manager.ToggleVibration());
  haptics.Play(HapticPattern::Success);
  // The list holds one entry, so the five pulses sent while vibration was off were dropped, not
  // queued for later.
  EXPECT_EQ(f.haptics->played, std::vector<HapticPattern>{HapticPattern::Success});
  EXPECT_FALSE(f.audio->paused()) << "vibration does not touch the sound";
}

// Only -1 counts as off. A stored 5 therefore flips to -1, and a second flip would give 0, not 5
// again.
TEST_F(AudioManagerTest, AFlipTurnsAnythingButOffToOffAndOffToOn) {
  const struct {
    int stored;
    int flipped;
  } cases[] = {{0, -1}, {-1, 0}, {1, -1}, {5, -1}, {-2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The setters leave the services alone, so each toggle below has to decide from the stored
    // number rather than from the state the last pass left behind.
    AudioManager::SetSoundToggle(c.stored);
    AudioManager::SetMusicToggle(c.stored);
    AudioManager::SetVibrationToggle(c.stored);
    EXPECT_EQ(manager.ToggleSound(), c.flipped == 0);
    EXPECT_EQ(manager.ToggleMusic(), c.flipped == 0);
    EXPECT_EQ(manager.ToggleVibration(), c.flipped == 0);
    EXPECT_EQ(AudioManager::SoundToggle(), c.flipped);
    EXPECT_EQ(AudioManager::MusicToggle(), c.flipped);
    EXPECT_EQ(AudioManager::VibrationToggle(), c.flipped);
    EXPECT_EQ(f.audio->paused(), c.flipped == -1);
    EXPECT_EQ(f.haptics->active(), c.flipped == 0);
  }
}

TEST_F(AudioManagerTest, WritingASettingOnlyStoresIt) {
  AudioManager::SetSoundToggle(-1);
  AudioManager::SetVibrationToggle(-1);
  // The default of 7 differs from what was written, so a missing key would show up as 7 instead of
  // passing for -1.
  EXPECT_EQ(f.store().GetInt("SoundToggle", 7), -1);
  EXPECT_EQ(f.store().GetInt("VibrationToggle", 7), -1);
  EXPECT_FALSE(f.audio->paused());
  EXPECT_TRUE(f.haptics->active());
}

TEST_F(AudioManagerTest, TheNextAreasManagerAppliesTheStoredSettingsOnItsFirstFrame) {
  // The first three rows leave a different setting on each time, which would expose a manager that
  // mixed two of them up; the last turns the three back on.
  const struct {
    int sound;
    int vibration;
    int music;
  } cases[] = {{-1, -1, 0}, {-1, 0, -1}, {0, -1, -1}, {0, 0, 0}};
  // Which scene built the manager, counted: an address could be the destroyed one's, reused.
  int built = 0;
  const AudioManager* made = nullptr;
  f.host->RegisterScene(1, [&](Scene& scene) {
    made = &MakeManager(scene);
    ++built;
  });
  for (const auto& c : cases) {
    // Gives each row its own label: -110, -101, -11 and 0.
    SCOPED_TRACE(c.sound * 100 + c.vibration * 10 + c.music);
    AudioManager::SetSoundToggle(c.sound);
    AudioManager::SetVibrationToggle(c.vibration);
    AudioManager::SetMusicToggle(c.music);
    const int starts = f.audio->musicStarts;
    // Read before the load, because a start is expected only when music is on and was silent. The
    // first row keeps the fixture's track, the next two are silent, and the last adds one start.
    const bool wasPlaying = !f.audio->music().empty();
    // Not stored: a new run starts with sound and haptics on until a manager applies the settings.
    f.audio->SetPaused(false);
    f.haptics->SetActive(true);
    const int before = built;
    // The fixture's manager and horn belong to the scene replaced here, so from now on only the
    // static accessors and the services may be used.
    f.host->LoadSceneNow(1);
    ASSERT_EQ(built, before + 1);
    ASSERT_NE(AudioManager::instance, nullptr);
    EXPECT_EQ(AudioManager::instance, made) << "the new scene's manager took over";
    // The settings take effect on the new manager's first frame, so the checks have to follow it.
    f.Frame();
    EXPECT_EQ(f.audio->paused(), c.sound == -1);
    EXPECT_EQ(f.haptics->active(), c.vibration == 0);
    EXPECT_EQ(f.audio->music(), c.music == 0 ? "music" : "");
    EXPECT_EQ(f.audio->musicStarts - starts, c.music == 0 && !wasPlaying ? 1 : 0)
        << "a track already playing goes on through the area change";
  }
}

}  // namespace
}  // namespace parklot
