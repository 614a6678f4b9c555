/*
 * Checks the game manager's stored progress, its change notifications, the income boost and what
 * happens when an area opens. Each test owns an install fixture with a store, a clock, remote
 * tuning and recorded analytics. EnterArea yields the manager of a newly opened area, and Launch
 * stands for a restart of the app that keeps the store. Many tests write the store directly and
 * read through the manager, or the other way round, to show that the two agree.
 */
#include "state_fixture.h"

#include "state/preference_keys.h"
#include "state/stored_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace parklot {
namespace {

namespace keys = preference_keys;
using testing::InstallFixture;
using Kind = RecordingAnalytics::Kind;

class GameManagerTest : public ::testing::Test {
 protected:
  Preferences& store() { return *f.preferences; }
  // Counts over everything recorded so far, launches included. It dereferences f.analytics, so a
  // test that sets that to null cannot use it.
  int LevelStartReports() const {
    int n = 0;
    for (const auto& call : f.analytics->calls) n += call.kind == Kind::LevelStarted ? 1 : 0;
    return n;
  }
  InstallFixture f;
};

TEST_F(GameManagerTest, FreshInstallReadsTheTableDefaults) {
  // The flag turns true once the first area has been entered, so false here marks an install that
  // has not been opened yet.
  EXPECT_FALSE(GameManager::FirstOpen());
  GameManager& gm = f.EnterArea();

  EXPECT_EQ(GameManager::instance, &gm);
  EXPECT_EQ(gm.Money(), 0.0f);
  EXPECT_EQ(GameManager::Experience(), 0.0f);
  EXPECT_EQ(GameManager::Level(), 0);
  EXPECT_EQ(GameManager::Area(), 0);
  EXPECT_EQ(GameManager::PlayedLevel(), 0);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 0);
  EXPECT_FALSE(GameManager::CountdownActive());
  EXPECT_EQ(gm.LevelProgress(), 0.0f);
  EXPECT_FALSE(GameManager::IncomeBoostActive());
  EXPECT_TRUE(GameManager::FirstOpen());
  // Creation writes the money back, so the key exists from the first run on.
  EXPECT_TRUE(store().HasKey(keys::Money));
  // Level was read above and gave 0, yet the key is absent: reading a default does not store it.
  EXPECT_FALSE(store().HasKey(keys::Level));
}

TEST_F(GameManagerTest, FirstLaunchLevelStartIsReportedOnceOverTheInstallsLife) {
  f.EnterArea();
  ASSERT_EQ(f.analytics->calls.size(), 1u);
  EXPECT_EQ(f.analytics->calls[0].kind, Kind::LevelStarted);
  // No level has been played, so the report carries 0 + 1.
  EXPECT_EQ(f.analytics->calls[0].level, 1);

  // Later areas, and later launches of the app.
  f.EnterArea();
  f.EnterArea();
  f.Launch();
  f.EnterArea();
  EXPECT_EQ(LevelStartReports(), 1);

  // The wrap-around reset erases the store and writes FirstOpen back as true.
  store().DeleteAll();
  // Erasing the store also erases this flag. Without writing it back, the next launch would look
  // like a first one and send a second report.
  GameManager::SetFirstOpen(true);
  f.Launch();
  f.EnterArea();
  EXPECT_EQ(LevelStartReports(), 1);
}

TEST_F(GameManagerTest, FirstLaunchReportCarriesPlayedLevelPlusOne) {
  GameManager::SetPlayedLevel(4);
  f.EnterArea();
  ASSERT_EQ(LevelStartReports(), 1);
  EXPECT_EQ(f.analytics->calls[0].level, 5);
}

TEST_F(GameManagerTest, WithoutAnalyticsNothingIsSentAndFirstOpenStillSet) {
  f.analytics = nullptr;
  // The launch comes after analytics was removed, so the app starts without it.
  f.Launch();
  f.EnterArea();
  EXPECT_TRUE(GameManager::FirstOpen());
}

TEST_F(GameManagerTest, CreationAnnouncesTheRewrittenMoneyToEarlyListeners) {
  store().SetFloat(keys::Money, 120.5f);
  int heard = 0;
  // Joined before any manager exists, so the one call heard comes from the creation itself, which
  // writes back the 120.5 it has read.
  GameManager::OnMoneyChanged.Join(this, [&] { ++heard; });
  GameManager& gm = f.EnterArea();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(gm.Money(), 120.5f);
}

TEST_F(GameManagerTest, EveryMoneyWriteNotifiesEvenWithTheSameValue) {
  GameManager& gm = f.EnterArea();
  gm.SetMoney(40);
  int heard = 0;
  float seen = -1;
  GameManager::OnMoneyChanged.Join(this, [&] {
    ++heard;
    seen = gm.Money();  // the store already holds the new value
  });
  // Writes 40 over 40: the notification follows the write, not a change of value.
  gm.SetMoney(gm.Money());
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(seen, 40.0f);
  gm.SetMoney(55);
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(seen, 55.0f);
}

TEST_F(GameManagerTest, ExperienceNotifiesTheXpListenersOnly) {
  GameManager& gm = f.EnterArea();
  int money = 0, xp = 0;
  GameManager::OnMoneyChanged.Join(this, [&] { ++money; });
  GameManager::OnXpChanged.Join(this, [&] { ++xp; });
  gm.AddExperience(1);
  gm.AddExperience(1);
  // The level and slot count setters must leave both counters alone, which is why xp stays at the
  // two calls made by AddExperience.
  GameManager::SetLevel(3);
  GameManager::SetUnlockedSlotCount(2);
  EXPECT_EQ(GameManager::Experience(), 2.0f);
  EXPECT_EQ(xp, 2);
  EXPECT_EQ(money, 0);
}

TEST_F(GameManagerTest, ReadsGoToTheStoreEveryTime) {
  GameManager& gm = f.EnterArea();
  // These writes bypass the manager's setters, so a value it had cached when the area opened would
  // show up as a stale read below.
  store().SetFloat(keys::Money, 7);
  store().SetFloat(keys::Experience, 9);
  store().SetInt(keys::Level, 2);
  store().SetInt(keys::Area, 4);
  store().SetInt(keys::PlayedLevel, 11);
  store().SetInt(keys::UnlockedSlotCount, 6);
  EXPECT_EQ(gm.Money(), 7.0f);
  EXPECT_EQ(GameManager::Experience(), 9.0f);
  EXPECT_EQ(GameManager::Level(), 2);
  EXPECT_EQ(GameManager::Area(), 4);
  EXPECT_EQ(GameManager::PlayedLevel(), 11);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), 6);

  GameManager::SetArea(5);
  GameManager::SetPlayedLevel(12);
  EXPECT_EQ(store().GetInt(keys::Area), 5);
  EXPECT_EQ(store().GetInt(keys::PlayedLevel), 12);
}

// The expected values fit a requirement of base + perLevel * (level + 1), with the base left out
// at level 0. With a base of 100 and 20 per level that is 20 at level 0, 100 + 40 = 140 at level 1
// and 100 + 60 = 160 at level 2.
TEST_F(GameManagerTest, LevelProgressUsesTheRequirementOfTheStoredLevel) {
  struct Case {
    int level;
    float experience;
    float expected;
  };
  const Case cases[] = {
      {0, 0, 0.0f},           // 0 / 20
      {0, 25, 1.25f},         // not clamped
      {1, 25, 25.0f / 140},   // the same experience after a purchase raised the level
      {2, 80, 0.5f},          // 80 / 160
      {5, 0, 0.0f},
  };
  GameManager& gm = f.EnterArea();
  for (const auto& c : cases) {
    GameManager::SetLevel(c.level);
    GameManager::SetExperience(c.experience);
    EXPECT_FLOAT_EQ(gm.LevelProgress(), c.expected) << "level " << c.level << ", xp " << c.experience;
  }
}

TEST_F(GameManagerTest, LevelProgressFollowsTheSceneRequirements) {
  GameManager& gm = f.EnterArea();
  gm.baseXpRequirement = 50;
  gm.xpRequirementPerLevel = 10;
  GameManager::SetExperience(35);
  GameManager::SetLevel(0);
  // Level 0 ignores the base of 50, so the requirement is 10 and the progress 3.5.
  EXPECT_FLOAT_EQ(gm.LevelProgress(), 35.0f / 10);
  GameManager::SetLevel(2);
  // 50 + 10 * 3 = 80 at level 2.
  EXPECT_FLOAT_EQ(gm.LevelProgress(), 35.0f / 80);
}

TEST_F(GameManagerTest, StoredFlagsAreTrueOnlyForExactlyOne) {
  struct Case {
    int stored;
    bool expected;
  };
  // 2 and -1 would count as true in a plain conversion to bool; as stored flags they are false.
  const Case cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}};
  for (const auto key : {keys::FirstOpen, keys::CountdownActive}) {
    for (const auto& c : cases) {
      store().SetInt(key, c.stored);
      const bool read = key == keys::FirstOpen ? GameManager::FirstOpen() : GameManager::CountdownActive();
      EXPECT_EQ(read, c.expected) << key << " = " << c.stored;
    }
  }
  GameManager::SetCountdownActive(true);
  EXPECT_EQ(store().GetInt(keys::CountdownActive), 1);
  GameManager::SetCountdownActive(false);
  EXPECT_EQ(store().GetInt(keys::CountdownActive), 0);
  // Clearing the flag stores 0 and does not remove the key.
  EXPECT_TRUE(store().HasKey(keys::CountdownActive));
}

// Starts each test inside an area with a 30-minute boost, which is 1,800 seconds. The tuning value
// is set before the area is entered so that the game can pick it up.
class IncomeBoostTest : public GameManagerTest {
 protected:
  IncomeBoostTest() {
    f.remote->ints["income_booster_duration"] = 30;
    gm = &f.EnterArea();
  }
  GameManager* gm = nullptr;
};

TEST_F(IncomeBoostTest, ActivationStoresNowAsDecimalTicks) {
  gm->ActivateIncomeBoost();
  EXPECT_EQ(store().GetString(keys::IncomeBoostStartTime), std::to_string(f.clock->NowTicks()));
  EXPECT_TRUE(GameManager::IncomeBoostActive());
  EXPECT_EQ(GameManager::IncomeBoostRemaining(), 1800);
}

// The elapsed time is cut toward zero before it is subtracted. 1,799.5 becomes 1,799 and leaves 1;
// -100.5 becomes -100 and leaves 1,900, where rounding down would leave 1,901. After the end the
// remainder goes negative and is not held at 0.
TEST_F(IncomeBoostTest, ActiveStrictlyBeforeTheDurationAndRemainingTruncatesTheElapsedTime) {
  struct Case {
    double elapsed;
    bool active;
    int remaining;
  };
  const Case cases[] = {
      {1799.5, true, 1},     // 1,800 - 1,799
      {1800.0, false, 0},
      {1830.0, false, -30},
      {-100.5, true, 1900},  // the clock was set back before the start: more than the full length left
  };
  for (const auto& c : cases) {
    // The clock keeps moving through the loop, so each case activates the boost again and measures
    // from its own start.
    gm->ActivateIncomeBoost();
    f.clock->AdvanceSeconds(c.elapsed);
    EXPECT_EQ(GameManager::IncomeBoostActive(), c.active) << "after " << c.elapsed << " s";
    EXPECT_EQ(GameManager::IncomeBoostRemaining(), c.remaining) << "after " << c.elapsed << " s";
  }
}

TEST_F(IncomeBoostTest, LengthComesFromTheTunedDuration) {
  // Changed after the fixture entered the area, so a length captured at that point would fail. Two
  // minutes are 120 seconds: 119 leave 1, and at 120 the boost is over.
  RemoteVariables::income_booster_duration = 2;
  gm->ActivateIncomeBoost();
  f.clock->AdvanceSeconds(119);
  EXPECT_TRUE(GameManager::IncomeBoostActive());
  EXPECT_EQ(GameManager::IncomeBoostRemaining(), 1);
  f.clock->AdvanceSeconds(1);
  EXPECT_FALSE(GameManager::IncomeBoostActive());
}

TEST_F(IncomeBoostTest, StartTimesOutsideIntRangeAreHeldAtTheEnds) {
  // Never started: the start reads as tick 0, some 63 billion seconds ago.
  EXPECT_FALSE(GameManager::IncomeBoostActive());
  // 1,800 minus some 63 billion is far below the int range, so it must be clamped before the
  // conversion, which would otherwise be undefined.
  EXPECT_EQ(GameManager::IncomeBoostRemaining(), INT_MIN);

  // A start two hundred years ahead of the clock.
  WriteStoredTicks(store(), keys::IncomeBoostStartTime, TicksFromDate(2226, 1, 1));
  EXPECT_TRUE(GameManager::IncomeBoostActive());
  // Two hundred years are about 6.3 billion seconds, above the int maximum of about 2.1 billion.
  EXPECT_EQ(GameManager::IncomeBoostRemaining(), INT_MAX);
}

// The whole text must be a plain integer that fits. Trailing characters, an exponent, a leading
// plus and a number too long for 64 bits all count as tick 0, which gives the same result as a
// boost never started.
TEST_F(IncomeBoostTest, StoredStartThatIsNotADecimalIntegerReadsAsZero) {
  for (const char* text : {"", "abc", "12 34", "1e9", "+5", "99999999999999999999999"}) {
    store().SetString(keys::IncomeBoostStartTime, text);
    EXPECT_FALSE(GameManager::IncomeBoostActive()) << '"' << text << '"';
    EXPECT_EQ(GameManager::IncomeBoostRemaining(), INT_MIN) << '"' << text << '"';
  }
}

TEST_F(GameManagerTest, FirstFrameRestartsTheInterstitialPauseOnlyWhenTuningAsksForIt) {
  // On: the stored pause is left as it was.
  WriteStoredTicks(store(), keys::LastInterstitialSeconds, 12345);
  f.EnterArea();
  EXPECT_EQ(ReadStoredTicks(store(), keys::LastInterstitialSeconds), 12345);

  // Off: the pause starts again at the first frame.
  f.remote->bools["inter_on_session_start"] = false;
  // Loads the scene without a frame, so that creation and the first frame can be checked apart.
  f.host->LoadSceneNow(InstallFixture::kAreaScene);
  EXPECT_EQ(ReadStoredTicks(store(), keys::LastInterstitialSeconds), 12345);  // not at creation
  f.Frame();
  EXPECT_EQ(ReadStoredTicks(store(), keys::LastInterstitialSeconds), f.clock->NowTicks());
}

TEST_F(GameManagerTest, EachAreaTakesOverTheInstanceAndLeavingClearsIt) {
  // Keeps the id by value, because the next scene load destroys this manager and a reference to it
  // would dangle.
  const auto first = f.EnterArea().gameObject().id();
  f.host->LoadSceneNow(InstallFixture::kAreaScene);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_NE(GameManager::instance->gameObject().id(), first);
  // An empty scene has no manager to take over, so the pointer must be cleared by the one that
  // leaves.
  f.host->RegisterScene(0, [](Scene&) {});
  f.host->LoadSceneNow(0);
  EXPECT_EQ(GameManager::instance, nullptr);
}

TEST_F(GameManagerTest, ProgressSurvivesALaunch) {
  GameManager& gm = f.EnterArea();
  gm.SetMoney(300);
  gm.AddExperience(3);
  GameManager::SetLevel(2);
  f.Launch();
  // The manager from before the launch is gone, so the values are read through the new one.
  GameManager& again = f.EnterArea();
  EXPECT_EQ(again.Money(), 300.0f);
  EXPECT_EQ(GameManager::Experience(), 3.0f);
  EXPECT_EQ(GameManager::Level(), 2);
}

}  // namespace
}  // namespace parklot
