// The simulation the simulator tool runs, in process: replays, progress, the rules of the bot
// as the game judges them, and runs that cannot start.

#include "platform/job_pool.h"
#include "platform/log.h"
#include "sim/simulation.h"
#include "state/preference_keys.h"
#include "sim/tool_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace parklot {
namespace {

namespace keys = preference_keys;

// Splits on newlines, and a closing newline adds no empty entry: "a\nb\n" gives two lines and
// empty text gives none. The tests below can therefore check size() against the exact number of
// transcript lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sets only the length and the seed; everything else keeps its SimulationOptions default. Each
// caller gets its own copy to alter before the run.
SimulationOptions Options(double seconds, std::uint64_t seed) {
  SimulationOptions options;
  options.seconds = seconds;
  options.seed = seed;
  return options;
}

// The echo is a process-wide switch, so it has to be turned back on after each test. TearDown does
// that even when an ASSERT leaves the test body early.
class Simulation : public ::testing::Test {
 protected:
  void SetUp() override { log::SetEcho(false); }
  void TearDown() override { log::SetEcho(true); }
};

TEST_F(Simulation, TheSameSeedGivesTheSameTranscriptByteForByte) {
  const SimulationResult first = RunSimulation(Options(90, 11));
  const SimulationResult second = RunSimulation(Options(90, 11));
  // The streamed message is evaluated only when the assertion fails, so front() is not called on
  // the empty error list of a good run. It relies on a failed result carrying at least one error.
  ASSERT_TRUE(first.ok()) << first.errors.front();
  EXPECT_EQ(first.transcript, second.transcript);
  EXPECT_EQ(first.summary.stateHash, second.summary.stateHash);
}

TEST_F(Simulation, DrivesTracedOnManyThreadsPlayTheGameOneThreadPlays) {
  // Area 4, where a car often finds no way out that fits and traces a drive's whole list.
  SimulationOptions options = Options(120, 3);
  options.startArea = 4;
  // Both pools are declared outside the blocks so that they outlive the overrides using them. The
  // blocks end the first override before the second begins, so each run has just its own pool in
  // place.
  JobPool one(1), many(4);
  SimulationResult alone, shared;
  {
    const SharedJobPoolOverride use(one);
    alone = RunSimulation(options);
  }
  {
    const SharedJobPoolOverride use(many);
    shared = RunSimulation(options);
  }
  ASSERT_TRUE(alone.ok()) << alone.errors.front();
  EXPECT_EQ(alone.transcript, shared.transcript);
  EXPECT_EQ(alone.summary.stateHash, shared.summary.stateHash);
}

TEST_F(Simulation, ADifferentSeedPlaysADifferentGame) {
  const SimulationResult one = RunSimulation(Options(90, 11));
  const SimulationResult other = RunSimulation(Options(90, 12));
  // Both runs must have succeeded first; otherwise a run that broke off would differ from the
  // other and pass the checks below for the wrong reason.
  ASSERT_TRUE(one.ok() && other.ok());
  EXPECT_NE(one.transcript, other.transcript);
  EXPECT_NE(one.summary.stateHash, other.summary.stateHash);
}

TEST_F(Simulation, AFreshGameParksEarnsAndBuysInItsFirstMinutes) {
  // Three minutes rather than ten keep the test quick under the sanitizers; the first slot
  // costs less than two cars pay.
  SimulationOptions options = Options(180, 3);
  // The test keeps its own pointer to the store so it can read the saved progress after the run
  // has ended.
  std::shared_ptr<Preferences> store = MakeMemoryPreferences();
  options.store = store;
  const SimulationResult result = RunSimulation(options);
  ASSERT_TRUE(result.ok()) << result.errors.front();

  const std::vector<std::string> lines = Lines(result.transcript);
  // One line for each full game minute plus the closing line: 180 s gives 3 + 1 = 4. The third
  // minute falls right at the end of the run and still gets its line.
  ASSERT_EQ(lines.size(), 4u) << result.transcript;
  // rfind with position 0 can match only at the start of the line, so a result of 0 means "starts
  // with".
  EXPECT_EQ(lines[0].rfind("00:01:00 money ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("00:02:00 money ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("00:03:00 money ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("end 00:03:00 taps ", 0), 0u) << lines[3];

  const SimulationSummary& summary = result.summary;
  EXPECT_GT(summary.parked, 0);
  EXPECT_GT(summary.earned, 0);
  EXPECT_GT(summary.experience, 0);
  EXPECT_GE(summary.bot.purchases, 1);
  EXPECT_EQ(store->GetInt(keys::SlotPurchased(101), 0), 1) << "the cheapest slot is the first bought";
  // Coins still in the air when the run ends are credited as the game closes.
  EXPECT_GE(store->GetFloat(keys::Money, -1), summary.money);
  // The bot reads demands as the game judges them.
  EXPECT_EQ(summary.bot.refusedRight, 0);
  EXPECT_EQ(summary.bot.acceptedWrong, 0);
  EXPECT_EQ(summary.bot.missedTaps, 0);
  EXPECT_EQ(result.loggedErrors, 0);
}

TEST_F(Simulation, ABotThatOnlyTapsWrongPlacesEarnsNothing) {
  // A lot with every slot of area 1 bought and the tutorials done, so cars come with demands.
  std::shared_ptr<Preferences> store = MakeMemoryPreferences();
  store->SetInt(keys::TutorialCompleted, 1);
  store->SetInt(keys::PurchaseTutorialCompleted, 1);
  store->SetInt(keys::Level, 1);
  store->SetInt(keys::StandingPointPurchased(101), 1);
  // Slots 101 to 110, both ends included.
  for (int id = 101; id <= 110; ++id) store->SetInt(keys::SlotPurchased(id), 1);
  SimulationOptions options = Options(150, 4);
  options.store = store;
  options.bot.mistakeRate = 1;
  const SimulationResult result = RunSimulation(options);
  ASSERT_TRUE(result.ok()) << result.errors.front();

  const SimulationSummary& summary = result.summary;
  // Keeps the zeros below from passing idly: a bot that never tapped would also send no cars and
  // earn nothing.
  EXPECT_GT(summary.bot.wrongTaps, 0) << "the bot found no wrong place to tap";
  EXPECT_EQ(summary.bot.carsSent, 0);
  EXPECT_EQ(summary.bot.acceptedWrong, 0);
  EXPECT_EQ(summary.parked, 0);
  EXPECT_EQ(summary.earned, 0);
  // The prepared save holds no money entry, so a balance above zero would have to come from this
  // run.
  EXPECT_EQ(summary.money, 0);
  EXPECT_EQ(summary.experience, 0);
}

TEST_F(Simulation, AdvertsAreClosedAndTheGameTimeIsStillPlayedInFull) {
  // Three unlocks so far: the next purchase brings an interstitial, which holds game time.
  std::shared_ptr<Preferences> store = MakeMemoryPreferences();
  store->SetInt(keys::UnlockedSlotCount, 3);
  SimulationOptions options = Options(60, 6);
  options.store = store;
  const SimulationResult result = RunSimulation(options);
  ASSERT_TRUE(result.ok()) << result.errors.front();
  EXPECT_GE(result.summary.bot.advertsClosed, 1);
  // The run advances in steps of kStep and stops at the first one that reaches 60 s, so it may
  // overshoot by less than one step. Time held by the advert must not count towards the 60.
  EXPECT_GE(result.summary.gameSeconds, 60);
  EXPECT_LT(result.summary.gameSeconds, 60 + SimulationOptions::kStep);
  EXPECT_EQ(Lines(result.transcript).size(), 2u) << result.transcript;
}

TEST_F(Simulation, AGameThatStandsStillLongerThanAllowedEndsTheRunWithAReason) {
  // The interstitial after the next purchase holds the game for two seconds before it may be
  // closed; here that is too long.
  std::shared_ptr<Preferences> store = MakeMemoryPreferences();
  store->SetInt(keys::UnlockedSlotCount, 3);
  // Same length, seed and unlock count as the test before, so the shorter standstill limit is the
  // only thing that can end this run early.
  SimulationOptions options = Options(60, 6);
  options.store = store;
  options.stuckSeconds = 1;
  const SimulationResult result = RunSimulation(options);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.errors.front().find("stood still for 1 s"), std::string::npos) << result.errors.front();
  EXPECT_LT(result.summary.gameSeconds, 60) << "the run went on";
}

TEST_F(Simulation, ASpanThatIsNotAPositiveNumberIsRefused) {
  // NaN needs its own case because every ordered comparison with it is false, so a plain "not
  // above zero" check lets it through. Infinity is above zero, but a run that long would never
  // end.
  for (const double seconds : {0.0, -30.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    const SimulationResult result = RunSimulation(Options(seconds, 1));
    EXPECT_FALSE(result.ok()) << seconds;
    EXPECT_TRUE(result.transcript.empty()) << seconds;
    // EXPECT_FALSE does not leave the loop, so this guard keeps front() away from an empty error
    // list when a span was wrongly accepted.
    if (!result.ok()) {
      EXPECT_NE(result.errors.front().find("positive number of seconds"), std::string::npos);
    }
  }
}

TEST_F(Simulation, BrokenOrMissingAreaDataStopsTheRunBeforeItStarts) {
  struct Case {
    const char* name;
    const char* text;  // of area1.json; nullptr: no file at all
    const char* named;
  };
  const Case cases[] = {
      {"not JSON", "{ \"name\": ", "area1.json"},
      {"a field of the wrong type", R"({"name": 7})", "area1.json"},
      {"no first area", nullptr, "area1.json"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that an area1.json written by an earlier one cannot stand in
    // for the missing file.
    const testing::ScratchFolder folder;
    if (c.text) folder.Write("area1.json", c.text);
    SimulationOptions options = Options(60, 1);
    options.areasDir = folder.path();
    const SimulationResult result = RunSimulation(options);
    EXPECT_FALSE(result.ok()) << c.name;
    EXPECT_TRUE(result.transcript.empty()) << c.name;
    if (result.ok()) continue;
    // The first error has to name the file at fault and the last has to say that the run does not
    // start; with a single error, that one must do both.
    EXPECT_NE(result.errors.front().find(c.named), std::string::npos) << c.name << ": " << result.errors.front();
    EXPECT_NE(result.errors.back().find("does not start"), std::string::npos) << c.name;
  }
}

TEST_F(Simulation, ADataFolderKeepsTheProgressForTheNextRun) {
  const testing::ScratchFolder folder;
  SimulationOptions options = Options(60, 2);
  // The test does not create "save" itself; the run has to, as the check for the events file
  // shows.
  options.dataDir = folder.path() / "save";
  const SimulationResult first = RunSimulation(options);
  ASSERT_TRUE(first.ok()) << first.errors.front();
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "save" / "events.jsonl"));
  const SimulationResult second = RunSimulation(options);
  ASSERT_TRUE(second.ok()) << second.errors.front();

  const std::unique_ptr<Preferences> save = OpenPreferencesFile(folder.path() / "save" / "progress.sqlite");
  EXPECT_FLOAT_EQ(save->GetFloat(keys::Money, -1), second.summary.money);
  // The stored count adds up over runs: if the first buys 2 slots and the second 1, it must read
  // 3. A second run on a fresh save would leave only its own purchases.
  EXPECT_EQ(save->GetInt(keys::UnlockedSlotCount, 0), first.summary.bot.purchases + second.summary.bot.purchases)
      << "the second run did not start from the first one's purchases";
  // Same seed and options, so the saved progress is what makes the two games differ.
  EXPECT_NE(first.transcript, second.transcript);
}

TEST_F(Simulation, ClosingAndReopeningPaysTheAbsencesOnTheCardsTheBotCollects) {
  // With an absence every minute, 200 s has room for closings at 60, 120 and 180 s; the next, at
  // 240 s, would lie past the end. That makes 3 × 1800 = 5400 s away, none of it counted as game
  // time.
  SimulationOptions options = Options(200, 11);
  options.awaySeconds = 1800;
  options.awayEveryMinutes = 1;
  const SimulationResult result = RunSimulation(options);
  ASSERT_TRUE(result.ok()) << result.errors.front();

  const AwaySummary& away = result.summary.away;
  EXPECT_EQ(away.times, 3) << "closed at 1, 2 and 3 minutes";
  EXPECT_EQ(away.seconds, 3 * 1800);
  EXPECT_GT(away.earnings, 0) << "a lot that earned pays while closed";
  EXPECT_GT(result.summary.bot.awayCollected, 0);
  EXPECT_NEAR(result.summary.gameSeconds, 200, 0.05) << "the game time of every opening counts";
  const std::vector<std::string> lines = Lines(result.transcript);
  // Makes sure that size() - 2 below stays in range. The totals of the absences stand on the line
  // just before the last.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("away 3 times 5400 s earnings ", 0), 0u) << lines[lines.size() - 2];
  int awayLines = 0;
  // The leading space and the 1800 pick out the line of a single absence. The totals line starts
  // with "away" and reads "3 times 5400 s", so it is not counted.
  for (const std::string& line : lines) awayLines += line.find(" away 1800 s earnings ") != std::string::npos ? 1 : 0;
  EXPECT_EQ(awayLines, 3);

  // The same options give the same game, reopenings and all.
  EXPECT_EQ(RunSimulation(options).transcript, result.transcript);
}

}  // namespace
}  // namespace parklot
