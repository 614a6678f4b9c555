/*
 * Plays the end of an area: a gate is bought or triggered, the change is reported to analytics,
 * the stored area and played level move on, and about a second later the next scene loads. Tests
 * set up stored progress, build a gate, tap it or call its trigger, then run time forward and look
 * at the scenes recorded in loaded. The later tests cover the last area, after which the run
 * starts over and only chosen stored values are kept. Start overwrites level, slot count and
 * money, so values of those that a test cares about are set after it or passed to it.
 */
#include "economy/unlock_scene.h"
#include "presentation/tutorial.h"
#include "state/play_stats.h"
#include "state/preference_keys.h"
#include "state/stored_values.h"

#include "presentation/ui_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace parklot {
namespace {

using testing::kRed;
using testing::kWhite;
using testing::UnlockScene;
using Kind = RecordingAnalytics::Kind;

// The area scenes by build index; each starts the progress store as a real area does, and
// remembers that it was loaded.
class GateScene : public UnlockScene {
 public:
  // Area n, counted from 0, lives in the scene with build index n + 1. One index beyond the last
  // area is registered too, so a wrap-around that failed to happen would be recorded in loaded.
  // The callbacks hold this, so the object has to stay where it was built.
  GateScene() {
    for (int index = 1; index <= GameManager::AreaCount + 1; ++index) {
      f.host->RegisterScene(index, [this, index](Scene& s) {
        loaded.push_back(index);
        s.CreateObject("RemoteVariables").AddComponent<RemoteVariables>();
        s.CreateObject("GameManager").AddComponent<GameManager>();
      });
    }
  }

  // The area at its end, its gate already revealed.
  UnlockableNextArea& AtGate(int area, int played_level, float money, float price) {
    // Area and played level are stored before Start, so the scene begins with them. Start then
    // writes level 0 and slot count 0, which is why tests set those two only after AtGate returns.
    GameManager::SetArea(area);
    GameManager::SetPlayedLevel(played_level);
    Start(0, money);
    UnlockableNextArea& gate = Gate(price);
    f.Frame();
    return gate;
  }

  // Level reports are told apart from plain events by kind and kept in call order, so a comparison
  // also fails when a start is reported before the completion.
  std::vector<Kind> LevelReports() const {
    std::vector<Kind> out;
    for (const auto& call : ads.analytics->calls) {
      if (call.kind != Kind::Event) out.push_back(call.kind);
    }
    return out;
  }
  // Uses the same filter as LevelReports, so entry i of both lists belongs to the same report.
  std::vector<int> ReportedLevels() const {
    std::vector<int> out;
    for (const auto& call : ads.analytics->calls) {
      if (call.kind != Kind::Event) out.push_back(call.level);
    }
    return out;
  }

  std::vector<int> loaded;
};

class UnlockableNextAreaTest : public ::testing::Test, public GateScene {};

TEST(UnlockableNextAreaEndTest, EndingAnAreaReportsAndLoadsTheNextOne) {
  struct Case {
    int area, playedLevel;
  };
  // The last case has an area and a played level that differ, as after a start over, which shows
  // that the two are counted separately.
  for (const Case c : {Case{0, 0}, Case{3, 3}, Case{4, 10}}) {
    SCOPED_TRACE(c.area);
    GateScene s;
    UnlockableNextArea& gate = s.AtGate(c.area, c.playedLevel, 500, 200);
    s.f.host->preferences().SetInt(preference_keys::SlotPurchased(3), 1);
    GameManager::SetExperience(17);
    GameManager::SetLevel(2);
    s.f.Tap(gate.gameObject());

    EXPECT_EQ(s.manager->Money(), 300);
    EXPECT_EQ(GameManager::Area(), c.area + 1);
    EXPECT_EQ(GameManager::PlayedLevel(), c.playedLevel + 1);
    EXPECT_EQ(s.LevelReports(), (std::vector<Kind>{Kind::LevelCompleted, Kind::LevelStarted}));
    // Reported levels count from 1. With 3 levels played, the one just finished is reported as 4
    // and the next as 5, while the stored played level becomes 4.
    EXPECT_EQ(s.ReportedLevels(), (std::vector<int>{c.playedLevel + 1, c.playedLevel + 2}));
    // Moving on from any area but the last keeps everything else.
    EXPECT_EQ(GameManager::Experience(), 17);
    EXPECT_EQ(GameManager::Level(), 2);
    // The key is written out here, although it was stored through SlotPurchased(3), so a change to
    // the stored key's spelling fails the test.
    EXPECT_EQ(s.f.host->preferences().GetInt("3purchased", 0), 1);

    // The checks fall at 0.35, 0.85 and 1.05 s after the tap, on both sides of the one second
    // wait. From area 3 the scene loaded is index 5, which is area 4.
    s.f.Run(0.35);
    EXPECT_EQ(gate.gameObject().localScale(), glm::vec3(0)) << "the gate shrinks away";
    s.f.Run(0.5);
    EXPECT_TRUE(s.loaded.empty()) << "not before the cover has had its second";
    EXPECT_EQ(s.hud->transition->alpha, 1) << "fully covered before the change";
    s.f.Run(0.2);
    EXPECT_EQ(s.loaded, std::vector<int>{c.area + 2});
    EXPECT_EQ(s.f.scene().buildIndex(), c.area + 2);
    EXPECT_EQ(s.Reports(Kind::LevelStarted), 1) << "the next area reports no first launch";
  }
}

TEST(UnlockableNextAreaEndTest, OnlyEnoughMoneyBuysTheGate) {
  struct Case {
    float money;
    bool buys;
  };
  // Exactly the price is enough and leaves 0. At 199.5 the purchase fails, so money is not rounded
  // up to the price.
  for (const Case c : {Case{200, true}, Case{199.5f, false}, Case{0, false}}) {
    SCOPED_TRACE(c.money);
    GateScene s;
    UnlockableNextArea& gate = s.AtGate(0, 0, c.money, 200);
    s.f.Tap(gate.gameObject());
    EXPECT_EQ(s.manager->Money(), c.buys ? 0 : c.money);
    EXPECT_EQ(GameManager::Area(), c.buys ? 1 : 0);
    EXPECT_EQ(s.Reports(Kind::LevelCompleted), c.buys ? 1 : 0);
    s.f.Run(1.1);
    EXPECT_EQ(s.loaded.size(), c.buys ? 1u : 0u);
  }
}

TEST_F(UnlockableNextAreaTest, PriceLabelFollowsTheMoney) {
  // The label drops the half and reads 2500, but the colour goes by the full price. That is why
  // 2500 of money still shows red below, although it equals the text.
  UnlockableNextArea& gate = AtGate(0, 0, 2499, 2500.5f);
  EXPECT_EQ(gate.txtPrice->text, "2500");
  EXPECT_EQ(gate.txtPrice->colour, kRed);
  manager->SetMoney(2500.5f);
  EXPECT_EQ(gate.txtPrice->colour, kWhite);
  manager->SetMoney(2500);
  EXPECT_EQ(gate.txtPrice->colour, kRed);
}

TEST_F(UnlockableNextAreaTest, HiddenUntilAChainRevealsIt) {
  Start(0, 100);
  UnlockableNextArea& gate = Gate(900, true);
  UnlockableSlot& slot = Slot(60, 100);
  // The chain is set after both objects are built and before the first frame. The slot takes all
  // 100 of the money, so the revealed gate at 900 has to come up in red.
  slot.chainedSlots = {&gate.gameObject()};
  f.Frame();
  EXPECT_FALSE(gate.gameObject().activeSelf());
  f.Tap(slot.gameObject());
  f.Frame();
  EXPECT_TRUE(gate.gameObject().activeSelf());
  EXPECT_EQ(gate.txtPrice->text, "900");
  EXPECT_EQ(gate.txtPrice->colour, kRed);
}

TEST_F(UnlockableNextAreaTest, HudTriggerChargesNothing) {
  // With 40 of money against a price of 200 a tap could not buy this gate, so the area can only
  // move on because the trigger skips the payment.
  UnlockableNextArea& gate = AtGate(2, 2, 40, 200);
  gate.gameObject().SetActive(false);  // the HUD finds a hidden gate too
  ASSERT_NE(UIController::instance, nullptr);
  UIController::instance->LevelUpTrigger();
  EXPECT_EQ(manager->Money(), 40);
  EXPECT_EQ(GameManager::Area(), 3);
  // The gate object is inactive the whole time, so the wait for the next scene must not depend on
  // it being active.
  f.Run(1.1);
  EXPECT_EQ(loaded, std::vector<int>{4});
}

TEST_F(UnlockableNextAreaTest, AnAreaEndsOnceWhileTheGateShrinks) {
  UnlockableNextArea& gate = AtGate(1, 1, 1000, 200);
  // Both taps and the trigger come before any time has run. After the first payment 800 is left,
  // enough for another 200, so it is not a lack of money that stops the second tap.
  f.Tap(gate.gameObject());
  f.Tap(gate.gameObject());
  gate.OnLevelUpTrigger();
  EXPECT_EQ(manager->Money(), 800) << "paid once";
  EXPECT_EQ(GameManager::Area(), 2);
  EXPECT_EQ(GameManager::PlayedLevel(), 2);
  EXPECT_EQ(Reports(Kind::LevelCompleted), 1);
  f.Run(1.1);
  EXPECT_EQ(loaded, std::vector<int>{3});
}

TEST(UnlockableNextAreaEndTest, WithoutAHudTheNextAreaStillLoads) {
  GateScene s;
  GameManager::SetArea(0);
  // The last argument leaves out the HUD, and with it the cover. The load must still wait its
  // second: not at 0.9 s, but done by 1.1 s.
  s.Start(0, 300, 0, false);
  UnlockableNextArea& gate = s.Gate(100);
  s.f.Frame();
  s.f.Tap(gate.gameObject());
  s.f.Run(0.9);
  EXPECT_TRUE(s.loaded.empty());
  s.f.Run(0.2);
  EXPECT_EQ(s.loaded, std::vector<int>{2});
}

TEST(UnlockableNextAreaEndTest, InterstitialOnLevelEndOnlyWhenTuned) {
  struct Case {
    bool onLevelEnd;
    int unlockedSlots;
    int firstInter;
    bool shown;
  };
  // The advert needs the switch and a slot count that has reached the first slot: 3 of 3 and 1 of
  // 1 show it, 2 of 3 does not. The first row has plenty of slots and fails on the switch alone.
  const Case cases[] = {
      {false, 9, 3, false},  // the default tuning
      {true, 3, 3, true},
      {true, 2, 3, false},
      {true, 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unlockedSlots);
    GateScene s;
    GameManager::SetArea(0);
    s.Start(c.unlockedSlots, 500);
    // Tuned after Start, since Start creates the RemoteVariables component, which fetches the
    // tuning at its creation.
    RemoteVariables::inter_trigger_onlevelend = c.onLevelEnd;
    RemoteVariables::first_inter_slot = c.firstInter;
    UnlockableNextArea& gate = s.Gate(100);
    s.f.Frame();
    s.f.Tap(gate.gameObject());
    EXPECT_EQ(s.InterstitialShown(), c.shown);
    EXPECT_EQ(s.Reports(Kind::LevelCompleted), 1);
  }
}

// The wrap-around after the sixth area.

struct StoredKey {
  std::string key;
  bool present;
};

TEST_F(UnlockableNextAreaTest, AfterTheSixthAreaOnlyWhatThePlayerKeepsSurvives) {
  Preferences& store = f.host->preferences();
  // The toggles get values to be carried over unchanged. The two tutorial flags are stored as
  // false on purpose, because the start over has to set them to true and not copy them.
  GameManager::SetExperience(55);
  GameManager::SetCountdownActive(true);
  AudioManager::SetSoundToggle(-1);
  AudioManager::SetMusicToggle(0);
  AudioManager::SetVibrationToggle(-1);
  Tutorial::SetIsTutorialCompleted(false);
  Tutorial::SetIsPurchaseTutorialCompleted(false);
  store.SetInt(preference_keys::SlotPurchased(3), 1);
  store.SetInt(preference_keys::StandingPointPurchased(0), 1);
  UnlockableNextArea& gate = AtGate(5, 11, 1000, 250);
  GameManager::SetLevel(4);
  GameManager::SetUnlockedSlotCount(23);
  float money_heard = -1;
  // Joined after AtGate, so the scene's own start is not heard. It reads the store and not the
  // manager: an announcement made before the money was written back would leave -1 here instead of
  // 750.
  GameManager::OnMoneyChanged.Join(this, [&] { money_heard = store.GetFloat("Money", -1); });

  f.Tap(gate.gameObject());

  EXPECT_EQ(money_heard, 750) << "the money written back is announced";
  EXPECT_EQ(manager->Money(), 750) << "the amount after paying for the gate";
  EXPECT_EQ(GameManager::PlayedLevel(), 12);
  // Area and Experience read 0 because their keys are gone, as the table below confirms. Level is
  // different: it was 4 and is stored again as 1.
  EXPECT_EQ(GameManager::Area(), 0);
  EXPECT_EQ(GameManager::Level(), 1);
  EXPECT_EQ(GameManager::Experience(), 0);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 23);
  EXPECT_TRUE(GameManager::FirstOpen());
  EXPECT_TRUE(Tutorial::IsTutorialCompleted());
  EXPECT_TRUE(Tutorial::IsPurchaseTutorialCompleted());
  EXPECT_EQ(AudioManager::SoundToggle(), -1);
  EXPECT_EQ(AudioManager::MusicToggle(), 0);
  EXPECT_EQ(AudioManager::VibrationToggle(), -1);
  // HasKey tells a deleted key from one stored with its default value, which the getters above
  // cannot. The last two time stamps were never stored here, so they must not appear either.
  const StoredKey keys[] = {
      {"Money", true},
      {"PlayedLevel", true},
      {"Level", true},
      {"FirstOpen", true},
      {"UnlockedSlotCount", true},
      {"SoundToggle", true},
      {"MusicToggle", true},
      {"VibrationToggle", true},
      {"TutorialCompleted", true},
      {"PurchaseTutorialCompleted", true},
      {"Area", false},
      {"Experience", false},
      {"CountdownActive", false},
      {"3purchased", false},
      {"standingPoint0purchased", false},
      {"IncomeBoostStartTime", false},
      {"LastInterstitialSeconds", false},
  };
  for (const auto& k : keys) EXPECT_EQ(store.HasKey(k.key), k.present) << k.key;
  EXPECT_EQ(ReportedLevels(), (std::vector<int>{12, 13}));

  f.Run(1.1);
  EXPECT_EQ(loaded, std::vector<int>{1}) << "the first area's scene";
  EXPECT_EQ(Reports(Kind::LevelStarted), 1) << "FirstOpen holds off a second first-launch report";
}

TEST_F(UnlockableNextAreaTest, TheStatsSurviveTheStartOverAfterTheSixthArea) {
  Preferences& store = f.host->preferences();
  // The 400 is noted before the play time. The 75 s hold one whole minute, so perMinute ends up
  // with the single entry 400.
  play_stats::NoteEarned(store, 5, 400);
  play_stats::NoteParked(store, 5);
  play_stats::NoteLost(store, 0);
  play_stats::NoteAdvert(store);
  play_stats::NotePlayTime(store, 75);
  UnlockableNextArea& gate = AtGate(5, 11, 1000, 250);

  f.Tap(gate.gameObject());

  ASSERT_EQ(GameManager::Area(), 0) << "the areas started over";
  const play_stats::Stats stats = play_stats::Read(store);
  EXPECT_FLOAT_EQ(stats.areas[5].earned, 400);
  EXPECT_EQ(stats.areas[5].parked, 1);
  EXPECT_EQ(stats.areas[0].lost, 1);
  EXPECT_EQ(stats.adverts, 1);
  // A lower bound, because playing the scene may add time of its own to the 75 s.
  EXPECT_GE(stats.playSeconds, 75);
  EXPECT_EQ(stats.perMinute, std::vector<float>{400});
}

TEST(UnlockableNextAreaWrapTest, TimeStampsAreCarriedOnlyWhenStored) {
  struct Case {
    bool boostStored;
    bool interstitialStored;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.boostStored << c.interstitialStored);
    GateScene s;
    Preferences& store = s.f.host->preferences();
    const ClockTicks now = s.f.host->clock().NowTicks();
    if (c.boostStored) WriteStoredTicks(store, preference_keys::IncomeBoostStartTime, now - 60 * 10'000'000LL);
    if (c.interstitialStored) WriteStoredTicks(store, preference_keys::LastInterstitialSeconds, now - 5);
    // Both texts are read before the scene starts, with a default that stands for no key.
    // Comparing them again at the end covers the stored and the missing case alike, and would also
    // notice a rewrite during the start.
    const std::string boost = store.GetString(preference_keys::IncomeBoostStartTime, "absent");
    const std::string pause = store.GetString(preference_keys::LastInterstitialSeconds, "absent");
    UnlockableNextArea& gate = s.AtGate(5, 5, 0, 0);
    gate.OnLevelUpTrigger();

    EXPECT_EQ(store.HasKey(preference_keys::IncomeBoostStartTime), c.boostStored);
    EXPECT_EQ(store.HasKey(preference_keys::LastInterstitialSeconds), c.interstitialStored);
    EXPECT_EQ(store.GetString(preference_keys::IncomeBoostStartTime, "absent"), boost) << "unchanged";
    EXPECT_EQ(store.GetString(preference_keys::LastInterstitialSeconds, "absent"), pause);
    EXPECT_EQ(GameManager::IncomeBoostActive(), c.boostStored) << "a running boost keeps running";
    EXPECT_EQ(GameManager::Area(), 0);
  }
}

TEST(UnlockableNextAreaWrapTest, UnreadableTimeStampIsNotCarriedOver) {
  GateScene s;
  Preferences& store = s.f.host->preferences();
  store.SetString(preference_keys::IncomeBoostStartTime, "");
  // Stored as a number, while the time stamps of the test above are read as text. Both keys exist
  // before the start over, so being present is not enough for a value to be carried; it must also
  // be readable.
  store.SetInt(preference_keys::LastInterstitialSeconds, 7);
  UnlockableNextArea& gate = s.AtGate(5, 5, 0, 0);
  gate.OnLevelUpTrigger();
  EXPECT_FALSE(store.HasKey(preference_keys::IncomeBoostStartTime));
  EXPECT_FALSE(store.HasKey(preference_keys::LastInterstitialSeconds)) << "no empty text is written back";
  EXPECT_EQ(ReadStoredTicks(store, preference_keys::LastInterstitialSeconds), 0);
}

}  // namespace
}  // namespace parklot
