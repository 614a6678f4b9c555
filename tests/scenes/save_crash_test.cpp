// The save against a kill after every single commit: a scripted game (a fresh save, the first
// purchases, a bay, the gates of all six areas and the start-over after the sixth) runs in a
// child process that dies right after its N-th commit, for every N. Each save left behind must
// open as it is and hold no payment without what it bought, nor a purchase without its payment.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "economy/unlockable_next_area.h"
#include "economy/unlockable_slot.h"
#include "parking/car_standing_point.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/preferences_test_support.h"
#include "platform/run_statics.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "state/game_manager.h"

namespace parklot {
namespace {

using prefs_test::QueryFile;
using prefs_test::TempFolder;
namespace fs = std::filesystem;

constexpr float kStep = 1.0f / 60;

class ScriptedGame {
 public:
  ScriptedGame(const std::map<int, area::AreaData>& areas, std::shared_ptr<Preferences> store) {
    clock_ = std::make_shared<ManualWallClock>(TicksFromDate(2026, 3, 1, 9));
    Host::Config config;
    config.clock = clock_;
    config.preferences = std::move(store);
    host_ = std::make_unique<Host>(config);
    area::RegisterScenes(*host_, areas);
    host_->LoadSceneNow(area::kBootScene);
    Run(0.5);
  }

  // Every gate up to the start-over, then one purchase in the first area of the new round.
  void Play() {
    bool first = true;
    while (GameManager::PlayedLevel() < GameManager::AreaCount) {
      BuyFirstLocked<UnlockableSlot>();
      if (first) BuyFirstLocked<CarStandingPoint>();
      first = false;
      auto* gate = host_->scene().FindFirst<UnlockableNextArea>(true);
      Buy(gate->gameObject(), gate->price);
      Run(UnlockableNextArea::kTransitionSeconds + 0.5);
    }
    BuyFirstLocked<UnlockableSlot>();
  }

 private:
  template <typename Purchasable>
  void BuyFirstLocked() {
    for (Purchasable* item : host_->scene().FindAll<Purchasable>(true)) {
      if (item->price > 0 && !item->Purchased()) {
        Buy(item->gameObject(), item->price);
        return;
      }
    }
  }

  // Shown as its chain would show it, paid for by a car's money arriving at the counter, then
  // tapped.
  void Buy(GameObject& object, float price) {
    object.SetActive(true);
    Run(0.1);
    GameManager::instance->SetMoney(GameManager::instance->Money() + price + 7);
    FrameInput input;
    input.taps.push_back({{0, 0}, &object});
    Frame(input);
    Run(0.1);
  }

  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) Frame({});
  }
  void Frame(const FrameInput& input) {
    clock_->AdvanceSeconds(kStep);
    host_->Step(kStep, input);
  }

  std::shared_ptr<ManualWallClock> clock_;
  std::unique_ptr<Host> host_;
};

// What a save holds of the progress the purchases move.
struct Progress {
  float money = 0;
  int area = 0, playedLevel = 0, level = 0, unlocked = 0, flags = 0;
  // Slot and bay purchases, and gates.
  int purchases() const { return unlocked + playedLevel; }
};

std::string Describe(const Progress& p) {
  return fmt::format("money {} area {} played {} level {} unlocked {} flags {}", p.money, p.area, p.playedLevel,
                     p.level, p.unlocked, p.flags);
}

// Child: plays the script, dying right after commit `kill_at`; exits 0 when the script ends
// first.
[[noreturn]] void RunChild(const std::map<int, area::AreaData>& areas, const fs::path& save, int kill_at) {
  ResetRunStatics();
  log::SetEcho(false);
  int commits = 0;
  SetPreferencesCommitHook([&commits, kill_at] {
    if (++commits == kill_at) raise(SIGKILL);
  });
  {
    std::shared_ptr<Preferences> store = OpenPreferencesFile(save);
    ScriptedGame game(areas, store);
    game.Play();
  }
  _exit(0);
}

struct Outcome {
  bool killed = false;
  std::optional<Progress> progress;  // when the save opened cleanly
  std::string problem;
};

Outcome Inspect(const fs::path& save, int status) {
  Outcome outcome;
  outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!outcome.killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    outcome.problem = fmt::format("the child ended with status {}", status);
    return outcome;
  }
  log::TakeLines();
  {
    auto prefs = OpenPreferencesFile(save);
    std::string lines;
    for (const LogLine& line : log::TakeLines()) lines += line.text + "\n";
    if (!lines.empty()) {
      outcome.problem = "opening the save said: " + lines;
      return outcome;
    }
    Progress p;
    p.money = prefs->GetFloat("Money", 0);
    p.area = prefs->GetInt("Area", 0);
    p.playedLevel = prefs->GetInt("PlayedLevel", 0);
    p.level = prefs->GetInt("Level", 0);
    p.unlocked = prefs->GetInt("UnlockedSlotCount", 0);
    outcome.progress = p;
  }
  const auto flags = QueryFile(save, "SELECT count(*) FROM prefs WHERE key LIKE '%purchased' AND value = 1");
  outcome.progress->flags = flags.empty() ? -1 : std::stoi(flags.front());
  return outcome;
}

// Why the step from `before` to `after` (one commit) is not a whole batch, or nothing.
std::optional<std::string> TornStep(const Progress& before, const Progress& after, int kept_at_start_over) {
  const int bought = after.purchases() - before.purchases();
  const bool paid = after.money < before.money;
  if (bought < 0 || bought > 1) return "purchases went from " + std::to_string(before.purchases());
  if (paid && bought == 0) return std::string("money was paid and nothing was bought for it");
  if (!paid && bought == 1) return std::string("something was bought and not paid for");
  if (after.area != after.playedLevel % GameManager::AreaCount) return std::string("the area and the areas played differ");
  if (after.flags + kept_at_start_over != after.unlocked) return std::string("the purchase flags and their count differ");
  if (after.playedLevel >= GameManager::AreaCount && after.level < 1) return std::string("the start-over is half done");
  return std::nullopt;
}

TEST(SaveCrashTest, AKillAfterAnyCommitLeavesAWholeBatch) {
  const area::LoadedFolder loaded = area::LoadAreaFolder(fs::path(PARKLOT_SOURCE_DIR) / "data" / "areas");
  ASSERT_TRUE(loaded.problems.empty());
  TempFolder folder;
  // A few children at a time: each replays the script from the start.
  const int parallel = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));

  std::vector<Outcome> outcomes;  // outcomes[n - 1]: killed after commit n
  bool finished = false;
  for (int wave = 0; !finished && wave < 100; ++wave) {
    std::vector<std::pair<pid_t, fs::path>> children;
    for (int i = 0; i < parallel; ++i) {
      const int kill_at = static_cast<int>(outcomes.size() + children.size()) + 1;
      const fs::path save = folder.path() / fmt::format("kill-{}", kill_at) / "progress.sqlite";
      fs::create_directories(save.parent_path());
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) RunChild(loaded.areas, save, kill_at);
      children.emplace_back(child, save);
    }
    for (const auto& [child, save] : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      outcomes.push_back(Inspect(save, status));
      finished = finished || !outcomes.back().killed;
    }
  }
  ASSERT_TRUE(finished) << "the script never ended";

  Progress before;
  int kept_at_start_over = 0;
  int commits = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& outcome = outcomes[i];
    SCOPED_TRACE(fmt::format("killed after commit {}", i + 1));
    ASSERT_TRUE(outcome.problem.empty()) << outcome.problem;
    const Progress& after = *outcome.progress;
    if (before.playedLevel < GameManager::AreaCount && after.playedLevel >= GameManager::AreaCount) {
      EXPECT_EQ(after.flags, 0) << "the start-over erases every purchase flag";
      kept_at_start_over = after.unlocked;
    }
    if (const auto torn = TornStep(before, after, kept_at_start_over)) {
      ADD_FAILURE() << *torn << "\n  before: " << Describe(before) << "\n  after:  " << Describe(after);
    }
    before = after;
    if (!outcome.killed) break;
    ++commits;
  }
  EXPECT_EQ(before.playedLevel, GameManager::AreaCount) << "the script ends after the start-over";
  EXPECT_EQ(before.area, 0);
  EXPECT_GT(kept_at_start_over, 6) << "slots and a bay were bought before the start-over";
  RecordProperty("commits", commits);
}

}  // namespace
}  // namespace parklot
