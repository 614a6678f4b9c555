// One logic frame of the real game in a full area, cars coming and going, played by the bot:
// its time and the heap allocations it makes.

#include "fully_bought.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "sim/bot_player.h"
#include "sim/headless_services.h"
#include "sim/simulation.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// These replace the global pair, so malloc and free do match; the compiler cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace parklot {
namespace {

// The first area with everything bought, played by the bot for three minutes first, so the lot is
// full and cars drive in, park, pay and leave during the minute measured. Its gate is priced out
// of the bot's reach: buying it loads the next area, which is no steady frame (with the shipped
// price the bot bought it within the minute). Only the host's frame is counted, not the bot's
// look at the screen.
void BM_LogicFrameOfAFullArea(benchmark::State& state) {
  ResetRunStatics();
  log::SetEcho(false);
  area::LoadedFolder folder = area::LoadAreaFolder(SimulationOptions{}.areasDir);
  for (auto& [number, data] : folder.areas) {
    if (data.gate) data.gate->price = 1e9f;
  }
  auto clock = std::make_shared<ManualWallClock>(TicksFromDate(2026, 1, 1, 12));
  Host::Config config;
  config.seed = 1;
  config.clock = clock;
  Host host(config);
  bench::BuyEverything(host.preferences(), folder.areas);
  const HeadlessServices services = ProvideHeadlessServices(host);
  InstallTapResolver(host);
  area::RegisterScenes(host, folder.areas);
  host.LoadSceneNow(area::kBootScene);
  BotPlayer bot(1, BotSettings{});
  auto frame = [&](long* counted) {
    const FrameInput input = bot.Act(host);
    clock->AdvanceSeconds(SimulationOptions::kStep);
    const long before = allocations.load();
    host.Step(SimulationOptions::kStep, input);
    if (counted) *counted += allocations.load() - before;
    bot.Observe(host);
    log::TakeLines();
  };
  while (host.time().gameTime < 180) frame(nullptr);
  const int area_shown = host.scene().buildIndex();

  long counted = 0;
  long frames = 0;
  for (auto _ : state) {
    frame(&counted);
    ++frames;
  }
  if (host.scene().buildIndex() != area_shown) state.SkipWithError("the area changed during the minute measured");
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(counted) / static_cast<double>(frames));
  state.counters["objects"] = static_cast<double>(host.scene().ObjectCount());
  state.counters["every_frame"] = static_cast<double>(host.scene().frameCallbackCount());
  ResetRunStatics();
}
BENCHMARK(BM_LogicFrameOfAFullArea)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace
}  // namespace parklot
