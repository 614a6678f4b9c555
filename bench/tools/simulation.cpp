// The headless simulator's pace: one whole run of a fresh game (start-up included) per
// iteration, reported as game seconds played per second of wall time.

#include "platform/log.h"
#include "sim/simulation.h"

#include <benchmark/benchmark.h>

namespace parklot {
namespace {

void BM_SimulateFreshGame(benchmark::State& state) {
  log::SetEcho(false);
  SimulationOptions options;
  options.seconds = static_cast<double>(state.range(0));
  options.seed = 1;
  for (auto _ : state) {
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

// Ten minutes stays in area 1; an hour plays through three areas with fuller lots.
BENCHMARK(BM_SimulateFreshGame)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace parklot
