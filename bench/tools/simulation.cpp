// The headless simulator's pace: one whole run (start-up included) per iteration, reported as
// game seconds played per second of wall time, which is the simulator's multiple of real time.
// Each run is played on a fresh game and on a save where every slot and bay of every area is
// bought, both with the store in memory and with a save folder (the SQLite store on disk).

#include "fully_bought.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "sim/simulation.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace parklot {
namespace {

// With everything bought the bot buys the gates, so the run moves through the areas.
void BuyEverything(Preferences& store) {
  bench::BuyEverything(store, area::LoadAreaFolder(SimulationOptions{}.areasDir).areas);
}

enum class Start { Fresh, FullyBought };
enum class Store { Memory, Folder };

// A save folder of its own per process, emptied before each run so every run starts alike.
class SaveFolder {
 public:
  SaveFolder()
      : path_(std::filesystem::temp_directory_path() / ("parklot-bench-" + std::to_string(::getpid()))) {}
  ~SaveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Reset(Start start) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_);
    if (start == Start::FullyBought) BuyEverything(*OpenPreferencesFile(path_ / "progress.sqlite"));
    return path_;
  }

 private:
  std::filesystem::path path_;
};

void Simulate(benchmark::State& state, Start start, Store where) {
  log::SetEcho(false);
  SaveFolder folder;
  SimulationOptions options;
  options.seconds = static_cast<double>(state.range(0));
  options.seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    if (where == Store::Folder) {
      options.dataDir = folder.Reset(start);
    } else if (start == Start::FullyBought) {
      options.store = MakeMemoryPreferences();
      BuyEverything(*options.store);
    }
    state.ResumeTiming();
    const SimulationResult result = RunSimulation(options);
    if (!result.ok()) {
      state.SkipWithError(result.errors.front().c_str());
      break;
    }
    benchmark::DoNotOptimize(result.summary.stateHash);
  }
  state.counters["game_s_per_s"] =
      benchmark::Counter(options.seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SimulateFreshGame(benchmark::State& state) { Simulate(state, Start::Fresh, Store::Memory); }
void BM_SimulateFreshGameInSaveFolder(benchmark::State& state) { Simulate(state, Start::Fresh, Store::Folder); }
void BM_SimulateFullyBought(benchmark::State& state) { Simulate(state, Start::FullyBought, Store::Memory); }
void BM_SimulateFullyBoughtInSaveFolder(benchmark::State& state) { Simulate(state, Start::FullyBought, Store::Folder); }

// Ten minutes stays in area 1; an hour plays through three areas with fuller lots.
BENCHMARK(BM_SimulateFreshGame)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulateFreshGameInSaveFolder)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulateFullyBought)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulateFullyBoughtInSaveFolder)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace parklot
