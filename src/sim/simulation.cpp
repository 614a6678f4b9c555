#include "sim/simulation.h"

#include "economy/away_earnings.h"
#include "economy/unlockable_next_area.h"
#include "parking/car_controller.h"
#include "parking/car_pool.h"
#include "platform/clock.h"
#include "platform/fnv_hash.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "scenes/recorded_run.h"
#include "sim/headless_services.h"
#include "state/game_manager.h"
#include "state/preference_keys.h"
#include "state/stored_values.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <system_error>

namespace parklot {
namespace {

namespace keys = preference_keys;


std::string Clock(double seconds) {
  const auto whole = static_cast<long long>(std::llround(seconds));
  return fmt::format("{:02}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

// Counts the cars that reach their place, by watching each car of the pool turn parked, and
// tells the pacing report of cars that park and cars that give up. What each car was is kept
// in the pool's order, which changes only when the pool grows or shuffles.
class ParkedTally {
 public:
  explicit ParkedTally(PacingRecorder* recorder) : recorder_(recorder) {}

  void Frame(Host& host) {
    if (scene_ != host.scene().buildIndex()) {
      // Another area: another pool.
      scene_ = host.scene().buildIndex();
      cars_.clear();
      states_.clear();
    }
    if (!CarPool::instance) return;
    const std::vector<CarController*>& pool = CarPool::instance->pool;
    if (!std::equal(pool.begin(), pool.end(), cars_.begin(), cars_.end())) Follow(pool);
    using State = CarController::State;
    for (std::size_t i = 0; i < pool.size(); ++i) {
      const CarController* car = pool[i];
      State& was = states_[i];
      if (car->state == was) continue;
      if (car->state == State::parked) {
        ++count_;
        if (recorder_) recorder_->CarParked(host, *car);
      }
      // Straight from waiting to done is a car that backed off its bay.
      if (recorder_ && was == State::idle && car->state == State::completed) recorder_->CarGaveUp(host, *car);
      was = car->state;
    }
  }
  int count() const { return count_; }
  // A reopened game has a pool of its own.
  void Reopened() {
    scene_ = -1;
    cars_.clear();
    states_.clear();
  }

 private:
  void Follow(const std::vector<CarController*>& pool) {
    std::vector<CarController::State> states(pool.size(), CarController::State::instantiated);
    for (std::size_t i = 0; i < pool.size(); ++i) {
      const auto it = std::find(cars_.begin(), cars_.end(), pool[i]);
      if (it != cars_.end()) states[i] = states_[static_cast<std::size_t>(it - cars_.begin())];
    }
    cars_.assign(pool.begin(), pool.end());
    states_ = std::move(states);
  }

  PacingRecorder* recorder_;
  int scene_ = -1;
  int count_ = 0;
  std::vector<const CarController*> cars_;
  std::vector<CarController::State> states_;
};

struct Progress {
  float money;
  float experience;
  int level;
  int area;
};

Progress ReadProgress(const Preferences& store) {
  return {store.GetFloat(keys::Money, 0), store.GetFloat(keys::Experience, 0), store.GetInt(keys::Level, 0) + 1,
          store.GetInt(keys::Area, 0) + 1};
}

// The game's state, then what this run counted of it, hashed.
std::uint64_t StateHash(Host& host, int parked, const BotCounts& bot) {
  std::string text = GameStateText(host);
  fmt::format_to(std::back_inserter(text), "|{} {} {} {} {} {} {} {} {} {} {}", parked, bot.taps, bot.carsSelected,
                 bot.carsSent, bot.wrongTaps, bot.refusedRight, bot.acceptedWrong, bot.purchases, bot.missedTaps,
                 bot.advertsClosed, bot.popUpsClosed);
  return Fnv1a64(text);
}

std::string MinuteLine(double seconds, const Progress& progress, int parked, int purchases) {
  return fmt::format("{} money {} level {} area {} xp {} parked {} purchases {}\n", Clock(seconds), progress.money,
                     progress.level, progress.area, progress.experience, parked, purchases);
}

int CountErrors(const std::vector<LogLine>& lines) {
  int errors = 0;
  for (const LogLine& line : lines) errors += line.level == LogLevel::Error ? 1 : 0;
  return errors;
}

// Every run on a fresh store starts on the same day, so stored time stamps come out the same.
// A save played before is taken up after its newest time stamp: the player comes back later,
// and pacing and boost never see a stamp from the future.
ClockTicks StartOfPlay(const Preferences& store) {
  return std::max({TicksFromDate(2026, 1, 1, 12), ReadStoredTicks(store, keys::LastInterstitialSeconds),
                   ReadStoredTicks(store, keys::IncomeBoostStartTime), ReadStoredTicks(store, keys::LastPlayedTime)});
}

std::shared_ptr<Preferences> OpenStore(const SimulationOptions& options, std::vector<std::string>& errors) {
  if (options.store) return options.store;
  if (!options.dataDir) return MakeMemoryPreferences();
  std::error_code ec;
  std::filesystem::create_directories(*options.dataDir, ec);
  if (ec) {
    errors.push_back(fmt::format("cannot use the data folder {}: {}", options.dataDir->string(), ec.message()));
    return nullptr;
  }
  return OpenPreferencesFile(*options.dataDir / "progress.sqlite");
}

// One opening of the game: a host of its own on the shared store and clock.
struct Opened {
  std::unique_ptr<Host> host;
  HeadlessServices services;
};

Opened OpenGame(const SimulationOptions& options, const std::map<int, area::AreaData>& areas,
                std::shared_ptr<Preferences> store, std::shared_ptr<ManualWallClock> clock) {
  Host::Config config;
  config.seed = options.seed;
  config.clock = std::move(clock);
  config.preferences = std::move(store);
  if (options.dataDir) config.saveFolder = *options.dataDir;
  Opened game;
  game.host = std::make_unique<Host>(config);
  game.services = ProvideHeadlessServices(*game.host);
  if (!game.services.settingsError.empty()) log::Error("{}", game.services.settingsError);
  InstallTapResolver(*game.host);
  area::RegisterScenes(*game.host, areas);
  game.host->LoadSceneNow(area::kBootScene);
  return game;
}

void Play(const SimulationOptions& options, const std::map<int, area::AreaData>& areas,
          std::shared_ptr<Preferences> store, SimulationResult& result) {
  if (options.startArea > 0) store->SetInt(keys::Area, options.startArea - 1);
  auto clock = std::make_shared<ManualWallClock>(StartOfPlay(*store));
  Opened game = OpenGame(options, areas, store, clock);

  BotPlayer bot(options.seed, options.bot);
  std::optional<PacingRecorder> recorder;
  if (options.report) recorder.emplace(options.seed, areas);
  bot.KeepNotes(options.report);
  ParkedTally parked(recorder ? &*recorder : nullptr);
  MotionCheck motion;
  int areasDone = 0;
  int scene = game.host->scene().buildIndex();
  int minute = 1;
  double still = 0;
  // Game time of the openings before this one: each host counts from 0.
  double before = 0;
  double nextClose = options.awayEveryMinutes > 0 ? options.awayEveryMinutes * 60 : options.seconds;
  // The area visit (counted by areas completed) in which the game was last closed.
  int closedInVisit = -1;
  // Money is read when it changes, not every frame.
  float money = store->GetFloat(keys::Money, 0);
  bool moneyChanged = false;
  GameManager::OnMoneyChanged.Join(&moneyChanged, [&moneyChanged] { moneyChanged = true; });
  auto played = [&] { return before + game.host->time().gameTime; };
  while (played() < options.seconds) {
    Host& host = *game.host;
    const FrameInput input = bot.Act(host);
    clock->AdvanceSeconds(SimulationOptions::kStep);
    host.Step(SimulationOptions::kStep, input);
    bot.Observe(host);
    parked.Frame(host);
    if (options.motionCheck) motion.Frame(host.scene(), host.time().gameTime);
    float earned = 0;
    if (moneyChanged) {
      moneyChanged = false;
      const float now = host.preferences().GetFloat(keys::Money, 0);
      earned = now > money ? now - money : 0;
      result.summary.earned += earned;
      money = now;
    }
    if (recorder) recorder->Frame(host, bot.TakeNotes(), earned);
    if (host.scene().buildIndex() != scene) {
      // Each area scene is left only through its gate.
      if (scene >= 1) ++areasDone;
      scene = host.scene().buildIndex();
      if (options.areasToPlay > 0 && areasDone >= options.areasToPlay) break;
    }

    while (played() >= 60.0 * minute && 60.0 * minute <= options.seconds) {
      result.transcript +=
          MinuteLine(60.0 * minute, ReadProgress(host.preferences()), parked.count(), bot.counts().purchases);
      ++minute;
    }
    still = host.time().timeScale == 0 ? still + SimulationOptions::kStep : 0;
    if (still > options.stuckSeconds) {
      result.errors.push_back(fmt::format(
          "the game stood still for {} s of real time at {} of game time; nothing the bot can tap ends it",
          options.stuckSeconds, Clock(played())));
      break;
    }
    // Taken every frame, so the log's own limit never drops a line before it is counted.
    result.loggedErrors += CountErrors(log::TakeLines());

    if (!options.awaySeconds) continue;
    // The end of an area: its gate has come into view, the whole lot before it is built.
    const bool areaEnds = options.awayEveryMinutes <= 0 && host.scene().FindFirst<UnlockableNextArea>() &&
                          store->GetInt(keys::PlayedLevel, 0) != closedInVisit;
    const bool due = options.awayEveryMinutes > 0 && played() >= nextClose;
    if (!areaEnds && !due) continue;
    closedInVisit = store->GetInt(keys::PlayedLevel, 0);
    while (options.awayEveryMinutes > 0 && played() >= nextClose) nextClose += options.awayEveryMinutes * 60;
    before = played();
    game = {};  // closed: the scene ends and writes its last stamp
    clock->AdvanceSeconds(*options.awaySeconds);
    game = OpenGame(options, areas, store, clock);
    bot.Reopened();
    parked.Reopened();
    scene = -1;  // the boot scene and the area again: no area was left
    // The boot scene's first frame loads the area, whose own first frame fills the card.
    game.host->Step(0);
    game.host->Step(0);
    const AwayCredit credit = PendingAwayCredit(*store);
    AwaySummary& away = result.summary.away;
    ++away.times;
    away.seconds += *options.awaySeconds;
    away.earnings += credit.money;
    result.transcript += fmt::format("{} away {} s earnings {}\n", Clock(before), *options.awaySeconds, credit.money);
  }

  GameManager::OnMoneyChanged.LeaveAll(&moneyChanged);

  Host& host = *game.host;
  if (options.awaySeconds) {
    const AwaySummary& away = result.summary.away;
    result.transcript += fmt::format("away {} times {} s earnings {} collected {}\n", away.times, away.seconds,
                                     away.earnings, bot.counts().awayCollected);
  }
  if (options.motionCheck) result.motion = motion.figures();
  const Progress end = ReadProgress(host.preferences());
  SimulationSummary& summary = result.summary;
  summary.gameSeconds = played();
  summary.money = end.money;
  summary.experience = end.experience;
  summary.level = end.level;
  summary.area = end.area;
  summary.parked = parked.count();
  summary.bot = bot.counts();
  summary.stateHash = StateHash(host, summary.parked, summary.bot);
  if (recorder) result.report = recorder->Finish(host);
  const BotCounts& counts = summary.bot;
  result.transcript += fmt::format(
      "end {} taps {} sent {} wrong {} refused-right {} accepted-wrong {} missed {} adverts {} pop-ups {} state {:016x}\n",
      Clock(summary.gameSeconds), counts.taps, counts.carsSent, counts.wrongTaps, counts.refusedRight,
      counts.acceptedWrong, counts.missedTaps, counts.advertsClosed, counts.popUpsClosed, summary.stateHash);
  // Closing the game credits the payments still on their way to the counter; the summary's
  // money is then what the save holds.
  game = {};
  summary.money = store->GetFloat(keys::Money, 0);
}

}  // namespace

SimulationResult RunSimulation(const SimulationOptions& options) {
  SimulationResult result;
  if (!(options.seconds > 0) || !std::isfinite(options.seconds)) {
    result.errors.push_back(fmt::format("the span to simulate must be a positive number of seconds, not {}", options.seconds));
    return result;
  }
  if (options.areasDir.empty()) {
    result.errors.push_back(DescribeMissingData(ShippedData()));
    return result;
  }
  const area::LoadedFolder areas = area::LoadAreaFolder(options.areasDir);
  if (!areas.problems.empty()) {
    for (const auto& problem : areas.problems) result.errors.push_back(area::Describe(problem));
    result.errors.push_back(fmt::format("the area data in {} has {} problem(s); the game does not start",
                                        options.areasDir.string(), areas.problems.size()));
    return result;
  }
  std::shared_ptr<Preferences> store = OpenStore(options, result.errors);
  if (!store) return result;

  // A run in a process that has run the game before starts from the same statics as a fresh one.
  ResetRunStatics();
  log::TakeLines();
  Play(options, areas.areas, std::move(store), result);
  ResetRunStatics();
  return result;
}

}  // namespace parklot
