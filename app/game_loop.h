#pragma once
// The frame loop: events in, one host step, one drawing, the picture out. Three ways to run
// it: playing (measured frame times, until the window closes), a screenshot (a fixed step
// for a number of frames, then the picture to a file), and a timing run (a fixed step; the
// frame times and the start-up time are reported).

#include "ad_card.h"
#include "haptics.h"
#include "pause_card.h"
#include "pointer_input.h"
#include "renderer.h"
#include "sound.h"
#include "window.h"

#include "platform/host.h"
#include "platform/host_recorder.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace parklot::app {

struct LoopOptions {
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> drawnBoxes;  // with a screenshot: where its overlays and sprites lie
  int frames = 60;          // for a screenshot
  int benchmarkFrames = 0;  // above 0: a timing run
  std::chrono::steady_clock::time_point started;
  HostRecorder* recorder = nullptr;  // every frame's step goes through it, when there is one
};

class GameLoop {
 public:
  GameLoop(Window& window, Renderer& renderer, Host& host, ControllerHaptics& haptics, MixerAudio& audio);

  // The process's exit code.
  int Run(const LoopOptions& options);

 private:
  // Handles the window's events; false once the player closed the window or quit. Esc
  // pauses, and a second Esc quits.
  bool PollEvents();
  void Frame(float dt);
  int Play();
  bool WriteDrawnBoxes(const std::filesystem::path& file, std::string& error) const;
  int Screenshot(const LoopOptions& options);
  int Benchmark(const LoopOptions& options);

  struct StepAllocations {
    std::uint64_t logic = 0;    // the host's step
    std::uint64_t drawing = 0;  // the renderer's
  };

  Window& window_;
  Renderer& renderer_;
  Host& host_;
  ControllerHaptics& haptics_;
  MixerAudio& audio_;
  AdCard card_;
  PauseCard pause_;
  bool quit_ = false;
  PointerInput input_;
  StepAllocations last_frame_allocations_;
  HostRecorder* recorder_ = nullptr;
};

}  // namespace parklot::app
