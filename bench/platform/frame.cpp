// One frame of a busy scene: 1,000 objects with an every-frame callback and 1,000 running
// tweens. Also counts heap allocations in steady-state frames, which should be none.

#include "allocation_count.h"
#include "platform/host.h"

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

long parklot::bench::AllocationsSoFar() { return allocations.load(); }

namespace parklot {
namespace {

struct Spinner : Component {
  float angle = 0;
  void OnFrame() override {
    angle += 90.0f * host().time().deltaTime;
    if (angle > 360) angle -= 360;
  }
};

void BM_FrameWithThousandObjectsAndTweens(benchmark::State& state) {
  Host host(Host::Config{});
  Scene& scene = host.scene();
  {
    Scene::BuildBatch batch(scene);
    for (int i = 0; i < 1000; ++i) {
      GameObject& o = scene.CreateObject("spinner");
      o.AddComponent<Spinner>();
      o.SetLocalPosition({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
      host.tweens()
          .LocalRotate(o, {-270, 0, 0}, 0.2f)
          .SetEase(Ease::Linear)
          .SetRelative()
          .SetLoops(-1, LoopType::Incremental);
    }
  }
  for (int i = 0; i < 10; ++i) host.Step(1.0f / 60);  // past every first frame

  const long before = allocations.load();
  long frames = 0;
  for (auto _ : state) {
    host.Step(1.0f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(frames));
  state.counters["tweens"] = host.tweens().ActiveCount();
}
BENCHMARK(BM_FrameWithThousandObjectsAndTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace parklot
