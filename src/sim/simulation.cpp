#include "sim/simulation.h"

#include "economy/unlockable_slot.h"
#include "parking/car_controller.h"
#include "parking/car_pool.h"
#include "parking/car_standing_point.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "sim/headless_services.h"
#include "state/preference_keys.h"
#include "state/stored_values.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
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
// tells the pacing report of cars that park and cars that give up.
class ParkedTally {
 public:
  explicit ParkedTally(PacingRecorder* recorder) : recorder_(recorder) {}

  void Frame(Host& host) {
    if (scene_ != host.scene().buildIndex()) {
      // Another area: another pool.
      scene_ = host.scene().buildIndex();
      states_.clear();
    }
    if (!CarPool::instance) return;
    for (const CarController* car : CarPool::instance->pool) {
      using State = CarController::State;
      State& was = states_.try_emplace(car, State::instantiated).first->second;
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

 private:
  PacingRecorder* recorder_;
  int scene_ = -1;
  int count_ = 0;
  std::map<const CarController*, CarController::State> states_;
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

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The progress store, what the current area has bought and every car of its pool as it stands,
// written out exactly (floats by their bits), then hashed.
std::uint64_t StateHash(Host& host, int parked, const BotCounts& bot) {
  const Preferences& store = host.preferences();
  std::string text;
  auto out = std::back_inserter(text);
  fmt::format_to(out, "{} {:x} {:x} {} {} {} {} {} {}|", host.scene().buildIndex(), Bits(store.GetFloat(keys::Money, 0)),
                 Bits(store.GetFloat(keys::Experience, 0)), store.GetInt(keys::Level, 0), store.GetInt(keys::Area, 0),
                 store.GetInt(keys::PlayedLevel, 0), store.GetInt(keys::UnlockedSlotCount, 0),
                 store.GetInt(keys::TutorialCompleted, 0), store.GetInt(keys::PurchaseTutorialCompleted, 0));
  for (const UnlockableSlot* slot : host.scene().FindAll<UnlockableSlot>()) {
    fmt::format_to(out, "s{}:{} ", slot->id, slot->Purchased());
  }
  for (const CarStandingPoint* bay : host.scene().FindAll<CarStandingPoint>()) {
    fmt::format_to(out, "b{}:{}:{} ", bay->lineId, bay->Purchased(), bay->full);
  }
  if (CarPool::instance) {
    for (const CarController* car : CarPool::instance->pool) {
      const glm::vec3 at = car->gameObject().position();
      fmt::format_to(out, "c{}:{}:{:x},{:x},{:x}:{}{}{}{}{}:{}:{}:{:x} ", car->gameObject().activeSelf(),
                     static_cast<int>(car->state), Bits(at.x), Bits(at.y), Bits(at.z), car->isVip, car->disabledPerson,
                     car->needGas, car->electricVehicle, car->showOrder, static_cast<int>(car->sideOrder), car->rowOrder,
                     Bits(car->currentParkPrice));
    }
  }
  fmt::format_to(out, "|{} {} {} {} {} {} {} {} {} {} {}", parked, bot.taps, bot.carsSelected, bot.carsSent, bot.wrongTaps,
                 bot.refusedRight, bot.acceptedWrong, bot.purchases, bot.missedTaps, bot.advertsClosed,
                 bot.popUpsClosed);
  return Fnv1a(text);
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
                   ReadStoredTicks(store, keys::IncomeBoostStartTime)});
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

void Play(const SimulationOptions& options, const std::map<int, area::AreaData>& areas,
          std::shared_ptr<Preferences> store, SimulationResult& result) {
  auto clock = std::make_shared<ManualWallClock>(StartOfPlay(*store));
  Host::Config config;
  config.seed = options.seed;
  config.clock = clock;
  config.preferences = std::move(store);
  if (options.dataDir) config.saveFolder = *options.dataDir;
  Host host(config);
  const HeadlessServices services = ProvideHeadlessServices(host);
  if (!services.settingsError.empty()) log::Error("{}", services.settingsError);
  InstallTapResolver(host);
  area::RegisterScenes(host, areas);
  host.LoadSceneNow(area::kBootScene);

  BotPlayer bot(options.seed, options.bot);
  std::optional<PacingRecorder> recorder;
  if (options.report) recorder.emplace(options.seed, areas);
  bot.KeepNotes(options.report);
  ParkedTally parked(recorder ? &*recorder : nullptr);
  int areasDone = 0;
  int scene = host.scene().buildIndex();
  int minute = 1;
  double still = 0;
  float money = host.preferences().GetFloat(keys::Money, 0);
  while (host.time().gameTime < options.seconds) {
    const FrameInput input = bot.Act(host);
    clock->AdvanceSeconds(SimulationOptions::kStep);
    host.Step(SimulationOptions::kStep, input);
    bot.Observe(host);
    parked.Frame(host);
    const float now = host.preferences().GetFloat(keys::Money, 0);
    const float earned = now > money ? now - money : 0;
    result.summary.earned += earned;
    money = now;
    if (recorder) recorder->Frame(host, bot.TakeNotes(), earned);
    if (host.scene().buildIndex() != scene) {
      // Each area scene is left only through its gate.
      if (scene >= 1) ++areasDone;
      scene = host.scene().buildIndex();
      if (options.areasToPlay > 0 && areasDone >= options.areasToPlay) break;
    }

    while (host.time().gameTime >= 60.0 * minute && 60.0 * minute <= options.seconds) {
      result.transcript +=
          MinuteLine(60.0 * minute, ReadProgress(host.preferences()), parked.count(), bot.counts().purchases);
      ++minute;
    }
    still = host.time().timeScale == 0 ? still + SimulationOptions::kStep : 0;
    if (still > options.stuckSeconds) {
      result.errors.push_back(fmt::format(
          "the game stood still for {} s of real time at {} of game time; nothing the bot can tap ends it",
          options.stuckSeconds, Clock(host.time().gameTime)));
      break;
    }
    // Taken every frame, so the log's own limit never drops a line before it is counted.
    result.loggedErrors += CountErrors(log::TakeLines());
  }

  const Progress end = ReadProgress(host.preferences());
  SimulationSummary& summary = result.summary;
  summary.gameSeconds = host.time().gameTime;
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
