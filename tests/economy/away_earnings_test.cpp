#include "economy/away_earnings.h"

#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/run_statics.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"
#include "state/stored_values.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace parklot {
namespace {

namespace keys = preference_keys;

const ClockTicks kClosed = TicksFromDate(2026, 3, 1, 20);

ClockTicks After(double seconds) { return kClosed + static_cast<ClockTicks>(seconds * kTicksPerSecond); }

// Area 2 measured at 4 money a second of full play, so 1 a second away at the default
// quarter. Closed at kClosed.
void PlayedLot(Preferences& store) {
  lot_rate::NotePayment(store, 2, 600);
  lot_rate::NotePlay(store, 2, 150);
  StampPlayTime(store, kClosed);
}

class AwayEarningsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunStatics(); }
  void TearDown() override { ResetRunStatics(); }
};

TEST_F(AwayEarningsTest, PaysAQuarterOfTheMeasuredRateForTimeAwayOverAMinuteUpToTwoHours) {
  struct Case {
    const char* what;
    double away;
    float paid;
  };
  const Case cases[] = {
      {"reopened at once", 0, 0},
      {"59 s", 59, 0},
      {"exactly a minute", 60, 0},
      {"61 s", 61, 61},
      {"an hour", 3600, 3600},
      {"3 h, paid for 2", 3 * 3600, 7200},
      {"clock set back an hour", -3600, 0},
  };
  for (const Case& c : cases) {
    auto store = MakeMemoryPreferences();
    PlayedLot(*store);
    const AwayCredit credit = SettleAwayTime(*store, After(c.away), 2);
    EXPECT_FLOAT_EQ(credit.money, c.paid) << c.what;
    EXPECT_EQ(credit.seconds, c.paid > 0 ? c.away : 0) << c.what;
    EXPECT_EQ(ReadStoredTicks(*store, keys::LastPlayedTime), After(c.away)) << c.what << ": the stamp moves to now";
  }
}

TEST_F(AwayEarningsTest, AStampFromTheFutureOrNoStampAtAllPaysNothing) {
  auto store = MakeMemoryPreferences();
  PlayedLot(*store);
  // A save carried from a device whose clock ran days ahead.
  WriteStoredTicks(*store, keys::LastPlayedTime, After(5 * 86400));
  EXPECT_FALSE(SettleAwayTime(*store, After(3600), 2).any());
  // The stamp is now right, so the next absence is paid from it.
  EXPECT_FLOAT_EQ(SettleAwayTime(*store, After(3600 + 100), 2).money, 100);

  auto fresh = MakeMemoryPreferences();
  lot_rate::NotePayment(*fresh, 0, 600);
  lot_rate::NotePlay(*fresh, 0, 150);
  EXPECT_FALSE(SettleAwayTime(*fresh, After(0), 0).any()) << "a first start is not an absence since year 1";
  EXPECT_EQ(ReadStoredTicks(*fresh, keys::LastPlayedTime), After(0));
}

TEST_F(AwayEarningsTest, TheRateIsTheMeasuredOneOfThePresentAreaWithRecentPlayCountingMore) {
  auto store = MakeMemoryPreferences();
  PlayedLot(*store);
  EXPECT_FLOAT_EQ(lot_rate::PerSecond(*store, 2), 4);
  EXPECT_FLOAT_EQ(lot_rate::PerSecond(*store, 3), 0) << "area 3 has not been measured";

  // More places bought after a long while: the lot now earns 8 a second. Five minutes of it
  // weigh more than the 25 minutes before, where the plain mean (4.67) would not move much.
  auto grown = MakeMemoryPreferences();
  for (int i = 0; i < 300; ++i) {
    lot_rate::NotePayment(*grown, 2, 20);
    lot_rate::NotePlay(*grown, 2, 5);
  }
  for (int i = 0; i < 60; ++i) {
    lot_rate::NotePayment(*grown, 2, 40);
    lot_rate::NotePlay(*grown, 2, 5);
  }
  EXPECT_GT(lot_rate::PerSecond(*grown, 2), 6);
  EXPECT_LT(lot_rate::PerSecond(*grown, 2), 8);

  // A payment waits for its play time: noted before it, it would count as older.
  auto sudden = MakeMemoryPreferences();
  lot_rate::NotePayment(*sudden, 0, 500);
  lot_rate::NotePlay(*sudden, 0, 1000);
  EXPECT_FLOAT_EQ(lot_rate::PerSecond(*sudden, 0), 0.5f) << "paid within these 1,000 s";

  // The next area starts its measurement from nothing.
  lot_rate::NotePayment(*store, 3, 40);
  EXPECT_FLOAT_EQ(lot_rate::PerSecond(*store, 3), 0) << "paid, but no play time measured yet";
  lot_rate::NotePlay(*store, 3, 10);
  EXPECT_FLOAT_EQ(lot_rate::PerSecond(*store, 3), 4);
  EXPECT_FLOAT_EQ(lot_rate::PerSecond(*store, 2), 0);

  StampPlayTime(*store, kClosed);
  EXPECT_FALSE(SettleAwayTime(*store, After(3600), 2).any()) << "a lot not measured earns nothing away";
}

TEST_F(AwayEarningsTest, TheShareAndTheCapAreTuned) {
  RemoteVariables::away_earnings_percent = 50;
  RemoteVariables::away_earnings_max_minutes = 10;
  auto store = MakeMemoryPreferences();
  PlayedLot(*store);
  EXPECT_FLOAT_EQ(SettleAwayTime(*store, After(3600), 2).money, 4 * 0.5f * 600);
}

TEST_F(AwayEarningsTest, UncollectedCreditsAddUpAndAreTakenOnceAtTheirFactor) {
  auto store = MakeMemoryPreferences();
  PlayedLot(*store);
  SettleAwayTime(*store, After(100), 2);
  const AwayCredit both = SettleAwayTime(*store, After(100 + 200), 2);
  EXPECT_FLOAT_EQ(both.money, 300);
  EXPECT_EQ(both.seconds, 300);

  float money = 0;
  EXPECT_FLOAT_EQ(TakeAwayCredit(*store, 2, [&](float amount) { money += amount; }), 600);
  EXPECT_FLOAT_EQ(money, 600);
  EXPECT_FALSE(PendingAwayCredit(*store).any());
  EXPECT_FALSE(store->HasKey(keys::AwayCredit));
  EXPECT_FLOAT_EQ(TakeAwayCredit(*store, 1, [&](float amount) { money += amount; }), 0);
  EXPECT_FLOAT_EQ(money, 600) << "nothing left to pay";
}

// A save on disk, and a child process that dies inside a batch on it.
class AwayEarningsKill : public AwayEarningsTest {
 protected:
  void SetUp() override {
    AwayEarningsTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "parklot-away-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    PlayedLot(*Open());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    AwayEarningsTest::TearDown();
  }
  std::unique_ptr<Preferences> Open() const { return OpenPreferencesFile(folder_ / "progress.sqlite"); }

  // Runs `inside` in a child within one batch and kills the child before the batch ends.
  template <typename F>
  void KilledInsideABatch(F inside) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto store = Open();
      store->WriteAtomically([&] {
        inside(*store);
        raise(SIGKILL);
      });
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  }

  std::filesystem::path folder_;
};

TEST_F(AwayEarningsKill, AKillBetweenTheCreditAndTheStampCreditsTheAbsenceOnce) {
  KilledInsideABatch([](Preferences& store) {
    const AwayCredit credit = SettleAwayTime(store, After(600), 2);
    ASSERT_FLOAT_EQ(credit.money, 600);  // written in the child, not yet stored
  });
  auto store = Open();
  EXPECT_FALSE(PendingAwayCredit(*store).any()) << "the credit went with the batch";
  EXPECT_EQ(ReadStoredTicks(*store, keys::LastPlayedTime), kClosed) << "and so did the stamp";

  // Started again: the absence is paid, once, however often the start comes round.
  EXPECT_FLOAT_EQ(SettleAwayTime(*store, After(610), 2).money, 610);
  EXPECT_FLOAT_EQ(SettleAwayTime(*store, After(610), 2).money, 610);
  store.reset();
  EXPECT_FLOAT_EQ(PendingAwayCredit(*Open()).money, 610);
}

TEST_F(AwayEarningsKill, AKillWhileTheCreditLandsLeavesItToCollectAgain) {
  SettleAwayTime(*Open(), After(600), 2);
  KilledInsideABatch([](Preferences& store) {
    TakeAwayCredit(store, 2, [&](float amount) { store.SetFloat(keys::Money, store.GetFloat(keys::Money, 0) + amount); });
  });
  auto store = Open();
  EXPECT_FLOAT_EQ(store->GetFloat(keys::Money, 0), 0);
  EXPECT_FLOAT_EQ(PendingAwayCredit(*store).money, 600);
  TakeAwayCredit(*store, 1, [&](float amount) { store->SetFloat(keys::Money, store->GetFloat(keys::Money, 0) + amount); });
  EXPECT_FLOAT_EQ(store->GetFloat(keys::Money, 0), 600);
  EXPECT_FALSE(PendingAwayCredit(*store).any());
}

}  // namespace
}  // namespace parklot
