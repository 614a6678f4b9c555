#include "game_loop.h"

#include "allocation_count.h"
#include "frame_report.h"
#include "screenshot.h"

#include "platform/particles.h"
#include "scenes/lot_report.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>

namespace parklot::app {
namespace {

constexpr float kFixedStep = 1.0f / 60;
constexpr float kLongestStep = 0.1f;  // a stall (a dragged window) must not jump the game ahead
// Where the display does not hold frames back (no vsync), playing still needs no more.
constexpr auto kShortestFrame = std::chrono::microseconds(1'000'000 / 120);
// Long enough for every bay to open, wait its cool-down and have its car roll in.
constexpr int kBenchmarkWarmUpFrames = 480;
// A burst lives half a second (30 frames): one every 6 frames keeps five in the air.
constexpr int kBenchmarkBurstFrames = 6;
constexpr int kBenchmarkBurstsAtOnce = 30 / kBenchmarkBurstFrames;
constexpr int kBenchmarkBurstParticles = 16;

// Over the slots of the first area, one after another.
glm::vec3 BurstSpot(int n) {
  const float row = static_cast<float>(n % 5);
  return {n % 2 == 0 ? -6.3f : 6.3f, 0.5f, 9.0f + 3.0f * row};
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

GameLoop::GameLoop(Window& window, Renderer& renderer, Host& host, ControllerHaptics& haptics, MixerAudio& audio)
    : window_(window), renderer_(renderer), host_(host), haptics_(haptics), audio_(audio), card_(host), pause_(host) {}

bool GameLoop::PollEvents() {
  bool running = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        running = false;
        break;
      case SDL_KEYDOWN:
        if (event.key.repeat) break;
        if (event.key.keysym.sym == SDLK_F11) window_.ToggleFullscreen();
        if (event.key.keysym.sym == SDLK_ESCAPE) {
          if (pause_.showing()) {
            running = false;
          } else {
            pause_.Open();
          }
        }
        if (event.key.keysym.sym == SDLK_F3) renderer_.ShowDebug(!renderer_.showingDebug());
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        haptics_.Handle(event);
        break;
      default:
        input_.Handle(event, window_.pixelsPerPoint(), window_.drawableSize());
        break;
    }
  }
  return running && !quit_;
}

void GameLoop::Frame(float dt) {
  const glm::ivec2 size = window_.drawableSize();
  host_.viewport() = {size.x, size.y};
  FrameInput input = input_.TakeFrame();
  // The pause card lies over everything, then an advert's card: each takes the taps.
  std::erase_if(input.taps, [&](const Tap& tap) {
    if (!pause_.showing()) return false;
    if (pause_.Tap(tap.screen, host_.viewport()) == PauseCard::Choice::Quit) quit_ = true;
    return true;
  });
  std::erase_if(input.taps, [&](const Tap& tap) { return card_.Tap(tap.screen, host_.viewport()); });
  const std::uint64_t before_step = AllocationsSoFar();
  if (recorder_) {
    recorder_->Step(host_, dt, input);
  } else {
    host_.Step(dt, input);
  }
  audio_.SetDucked(pause_.showing());
  audio_.Tick(dt);
  const std::uint64_t before_draw = AllocationsSoFar();
  renderer_.Draw(host_.scene(), host_.viewport(), &card_, &pause_);
  last_frame_allocations_ = {before_draw - before_step, AllocationsSoFar() - before_draw};
}

int GameLoop::Run(const LoopOptions& options) {
  recorder_ = options.recorder;
  if (options.screenshot) return Screenshot(options);
  if (options.benchmarkFrames > 0) return Benchmark(options);
  return Play();
}

int GameLoop::Play() {
  auto last = std::chrono::steady_clock::now();
  while (PollEvents()) {
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::min(std::chrono::duration<float>(now - last).count(), kLongestStep);
    last = now;
    Frame(dt);
    window_.Swap();
    const auto spent = std::chrono::steady_clock::now() - now;
    if (spent < kShortestFrame) {
      SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(kShortestFrame - spent).count()));
    }
  }
  return 0;
}

int GameLoop::Screenshot(const LoopOptions& options) {
  for (int i = 0; i < options.frames; ++i) {
    if (!PollEvents()) return 1;
    const bool last = i + 1 == options.frames;
    renderer_.NoteDrawn(last && options.drawnBoxes);
    Frame(kFixedStep);
    if (last) {
      std::string error;
      if (!WriteScreenshot(*options.screenshot, window_.drawableSize(), error) ||
          (options.drawnBoxes && !WriteDrawnBoxes(*options.drawnBoxes, error))) {
        std::cerr << "parklot: " << error << "\n";
        return 1;
      }
    }
    window_.Swap();
  }
  return 0;
}

bool GameLoop::WriteDrawnBoxes(const std::filesystem::path& file, std::string& error) const {
  std::ofstream out(file);
  const auto write = [&out](const char* kind, const std::vector<DrawList::Drawn>& drawn) {
    for (const DrawList::Drawn& d : drawn) {
      out << fmt::format("{} {} {:.1f} {:.1f} {:.1f} {:.1f}\n", kind, d.object->name(), d.min.x, d.min.y, d.max.x, d.max.y);
    }
  };
  write("canvas", renderer_.drawnCanvases());
  write("sprite", renderer_.drawnSprites());
  out.close();
  if (!out) {
    error = fmt::format("cannot write the drawn boxes to {}", file.string());
    return false;
  }
  return true;
}

int GameLoop::Benchmark(const LoopOptions& options) {
  double startup_ms = 0;
  int bursts = 0;
  const auto throw_burst = [&] {
    ParticleBurst::Spawn(host_.scene(), BurstSpot(bursts), {1, 0.78f, 0.24f, 1}, kBenchmarkBurstParticles,
                         static_cast<std::uint64_t>(bursts + 1));
    ++bursts;
  };
  for (int i = 0; i < kBenchmarkWarmUpFrames; ++i) {
    if (!PollEvents()) return 1;
    // The last second of the warm-up throws bursts already, so the timing starts on a lot that
    // has had its bursts in the air before (and the memory they take kept for reuse).
    if (i >= kBenchmarkWarmUpFrames - 60 && i % kBenchmarkBurstFrames == 0) throw_burst();
    Frame(kFixedStep);
    window_.Swap();
    if (i == 0) {
      glFinish();
      startup_ms = MillisecondsSince(options.started);
    }
  }
  const auto [full, open] = BaysWithWaitingCars(host_.scene());

  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(options.benchmarkFrames));
  FrameAllocations allocations;
  const int bursts_before = bursts;
  for (int i = 0; i < options.benchmarkFrames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t before = AllocationsSoFar();
    if (!PollEvents()) break;
    // Purchases keep throwing bursts over the lot, so the timing counts their particles.
    if (i % kBenchmarkBurstFrames == 0) throw_burst();
    Frame(kFixedStep);
    window_.Swap();
    // Count the drawing itself, not only the handing over of commands.
    glFinish();
    times.push_back(MillisecondsSince(start));
    allocations.frames += 1;
    allocations.total += AllocationsSoFar() - before;
    allocations.logic += last_frame_allocations_.logic;
    allocations.drawing += last_frame_allocations_.drawing;
  }
  const glm::ivec2 size = window_.drawableSize();
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::cout << Describe(Summarise(std::move(times)), startup_ms, size.x, size.y, renderer ? renderer : "unknown")
            << Describe(allocations)
            << fmt::format("bays with their car waiting when the timing began: {} of {}\n", full, open)
            << fmt::format("purchase bursts thrown while timing: {} ({} on screen at a time)\n", bursts - bursts_before,
                           kBenchmarkBurstsAtOnce);
  return 0;
}

}  // namespace parklot::app
