// The desktop game: reads the command line, checks the area data, opens the window and
// wires the host, the services, the renderer and the frame loop together.

#include "desktop_services.h"
#include "game_loop.h"
#include "renderer.h"
#include "text.h"
#include "window.h"

#include "platform/data_folder.h"
#include "platform/debug_draw.h"
#include "platform/host.h"
#include "platform/host_recorder.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "scenes/lot_report.h"
#include "scenes/recorded_run.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace {

using namespace parklot;

// Filled by the command line in main and only read by RunGame; a member keeps its default here
// when its option is not given.
struct Options {
  std::filesystem::path dataDir;
  std::filesystem::path areasDir = ShippedAreasFolder();
  std::uint64_t seed = 0;
  // Tells an explicit --seed 0 from no seed at all, since both leave seed at 0.
  bool seedGiven = false;
  bool debugView = false;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> drawnBoxes;
  int frames = 60;
  int benchmarkFrames = 0;
  bool verbose = false;
  int area = 0;  // from 1; 0: the area of the save
  bool bought = false;
  bool fullscreen = false;
  std::optional<std::filesystem::path> record;
};

// A timing run, or a look at a chosen area, plays on a store that lives only as long as the
// run: the player's save is never touched. A timing run shows area 1 (unless another is
// chosen) as a player who bought everything would see it; at level 0 no car gives up
// waiting, so the bays stay full.
std::shared_ptr<Preferences> ShowcasePreferences(const area::AreaData& area, int number, bool bought) {
  std::shared_ptr<Preferences> store = MakeMemoryPreferences();
  if (bought) BuyEverything(*store, area);
  StartInArea(*store, number);
  return store;
}

// Returns the process's exit code. The area data is checked before anything is opened, so bad data
// ends the run without a window. Locals are destroyed in reverse order, which the order of
// declarations below relies on.
int RunGame(const Options& options, std::chrono::steady_clock::time_point started) {
  if (options.areasDir.empty()) {
    std::cerr << "parklot: " << DescribeMissingData(ShippedData()) << "; the game does not start\n";
    return 1;
  }
  const area::LoadedFolder areas = area::LoadAreaFolder(options.areasDir);
  // Each problem is printed before giving up, so one run shows them all.
  if (!areas.problems.empty()) {
    for (const auto& problem : areas.problems) std::cerr << "parklot: " << area::Describe(problem) << "\n";
    std::cerr << "parklot: the area data has " << areas.problems.size() << " problem(s); the game does not start\n";
    return 1;
  }

  const bool timing = options.benchmarkFrames > 0;
  // Fontconfig reads its caches, and the sounds are made, on other threads while the window
  // and its context open.
  std::future<std::string> font_file = std::async(std::launch::async, &app::TextCache::FindFontFile);
  // A future from std::async waits for its task when destroyed, so the early returns below still
  // block until both tasks finish. An exception in a task comes out of get() and ends in main's
  // handler.
  std::future<app::SoundFiles> sounds = std::async(std::launch::async, &app::MakeSoundFiles);
  std::string error;
  app::WindowOptions window_options;
  // With vsync the swap would wait for the display, and a timing run would measure that wait
  // instead of the work.
  window_options.vsync = !options.screenshot && !timing;
  window_options.fullscreen = options.fullscreen;
  auto window = app::Window::Open(window_options, error);
  if (!window) {
    std::cerr << "parklot: " << error << "\n";
    return 1;
  }
  // A folder that already exists is no error here. It is made even for runs on a memory store,
  // because the host gets it as its save folder in every case.
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    std::cerr << "parklot: cannot use the data folder " << options.dataDir << ": " << ec.message() << "\n";
    return 1;
  }
  auto text = app::TextCache::Open(font_file.get(), error);
  if (!text) {
    std::cerr << "parklot: " << error << "\n";
    return 1;
  }
  // Needs the window's context to be open, and is destroyed before the text cache and the window
  // because it is declared after them.
  app::Renderer renderer(*text);

  // Made before the host, so it outlives it: the host's clock answers through it.
  std::unique_ptr<HostRecorder> recorder;
  if (options.record) {
    recorder = HostRecorder::Open(*options.record, error);
    if (!recorder) {
      std::cerr << "parklot: " << error << "\n";
      return 1;
    }
  }

  Host::Config config;
  // A drawn seed is kept in config, so a recording stores the seed really used and not the 0 left
  // in options.
  config.seed = options.seedGiven ? options.seed : static_cast<std::uint64_t>(std::random_device{}());
  config.clock = std::make_shared<SystemWallClock>();
  // The clock is wrapped before the host is built from config, so the host gets the watched clock
  // from the start.
  if (recorder) config.clock = recorder->Watch(config.clock);
  // Without --area this is 1, so ordinary play also stops here when area 1 is missing.
  const int shown = options.area > 0 ? options.area : 1;
  if (!areas.areas.count(shown)) {
    std::cerr << "parklot: there is no area " << shown << " in " << options.areasDir.string() << "\n";
    return 1;
  }
  // The || terms together form the condition. With --area 3 the store is in memory, at area 3,
  // nothing bought; --bought alone gives area 1 with everything bought, as does a timing run. Only
  // with none of the three is progress.sqlite opened.
  config.preferences = timing || options.area > 0 || options.bought
                           ? ShowcasePreferences(areas.areas.at(shown), shown, timing || options.bought)
                           : std::shared_ptr<Preferences>(OpenPreferencesFile(options.dataDir / "progress.sqlite"));
  config.saveFolder = options.dataDir;
  Host host(config);
  const app::DesktopServices services = app::ProvideServices(host, options.verbose, sounds.get());
  // The movers show their planned paths through it; F3 draws them.
  host.Provide<DebugDraw>(std::make_shared<DebugDraw>());
  InstallTapResolver(host);
  area::RegisterScenes(host, areas.areas);
  // The recording starts once the services and scenes are in place but before the boot scene
  // loads, so that load already falls within it.
  if (recorder) {
    RecordingStart start;
    start.program = "parklot " PARKLOT_VERSION;
    start.seed = config.seed;
    start.fingerprints = DataFingerprints(options.areasDir);
    start.tuning = TuningText(host);
    recorder->Start(host, std::move(start), GameStateHash);
  }
  host.LoadSceneNow(area::kBootScene);

  app::LoopOptions loop;
  loop.screenshot = options.screenshot;
  loop.drawnBoxes = options.drawnBoxes;
  loop.frames = options.frames;
  loop.benchmarkFrames = options.benchmarkFrames;
  loop.started = started;
  loop.recorder = recorder.get();
  renderer.ShowDebug(options.debugView);
  // The loop is a temporary that is gone after this statement, while the host and services live on
  // for the recorder's Finish.
  const int code = app::GameLoop(*window, renderer, host, *services.haptics, *services.audio).Run(loop);
  if (!recorder) return code;
  // Runs even when the loop returned a failure code; if finishing fails too, 1 is returned.
  if (!recorder->Finish(host, error)) {
    std::cerr << "parklot: " << error << "\n";
    return 1;
  }
  std::cout << fmt::format("parklot: recorded {} frames to {}, state {:016x}\n", recorder->frames(),
                           recorder->file().string(), recorder->finalState());
  return code;
}

}  // namespace

// The clock is read first, so the start-up time of a timing run includes parsing, loading and
// opening the window.
int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  Options options;
  // Set before the options are declared, because capture_default_str copies the value at that
  // moment into the help text.
  options.dataDir = DefaultSaveFolder();

  CLI::App cli{"Parklot: send each waiting car to a place that suits it, collect the fees, grow the lot."};
  cli.set_version_flag("--version", "parklot " PARKLOT_VERSION);
  cli.add_option("--data-dir", options.dataDir, "Folder of the save, the tuning file and the event log")
      ->capture_default_str();
  cli.add_option("--areas", options.areasDir, "Folder of the area data files")->capture_default_str();
  cli.add_option("--seed", options.seed, "Seed of the game's random source (default: a fresh one)")
      ->each([&](const std::string&) { options.seedGiven = true; });
  auto* screenshot = cli.add_option("--screenshot", options.screenshot,
                                    "Render --frames frames at a fixed step, write the picture to this PNG, exit");
  // Zero is refused: the screenshot loop writes its picture on the last frame, so with no frames
  // it would report success without a file.
  cli.add_option("--frames", options.frames, "Frames to render before the screenshot")
      ->check(CLI::PositiveNumber)
      ->needs(screenshot)
      ->capture_default_str();
  cli.add_option("--drawn-boxes", options.drawnBoxes,
                 "Also write where on the screenshot each world overlay and each sprite lying in the world was drawn, "
                 "a line each: kind, name, then left, top, right and bottom in pixels")
      ->needs(screenshot);
  // The loop tests for a screenshot first, so given both it would skip the timing without a word;
  // the parser refuses the pair instead.
  cli.add_option("--benchmark-frames", options.benchmarkFrames,
                 "Time this many frames of area 1 with every slot bought and the bays full, print the figures")
      ->check(CLI::PositiveNumber)
      ->excludes(screenshot);
  cli.add_flag("--verbose", options.verbose,
               "Show every log line and the sound drivers' messages on the terminal (by default only faults)");
  cli.add_flag("--debug-view", options.debugView,
               "Start with the debug view shown (F3 toggles it): navigation mesh, tap areas, car footprints and "
               "their planned paths");
  // The range starts at 1, so 0 can only mean that the option was not given.
  cli.add_option("--area", options.area, "Open this area (1-6) on a fresh game that is not saved")
      ->check(CLI::Range(1, area::kAreaFiles));
  cli.add_flag("--fullscreen", options.fullscreen, "Start in full screen (F11 switches back to the window)");
  cli.add_flag("--bought", options.bought, "Open the area with everything in it bought, on a game that is not saved");
  // The exclusion is looked up by name, so --benchmark-frames must be declared before this. A
  // timing run spawns its bursts straight into the scene, outside the steps the recorder sees.
  cli.add_option("--record", options.record,
                 "Record what enters the game (seed, starting save, every frame's time step, taps, clock answers, "
                 "advert closes) to this file; parklot_sim --replay plays it again")
      ->excludes("--benchmark-frames");
  // The macro returns from main on a parse error, and also after --help or --version, so nothing
  // below runs then.
  CLI11_PARSE(cli, argc, argv);
  if (options.verbose) log::SetEcho(LogEcho::Everything);

  // Catches what is thrown rather than returned, such as a shader that does not compile, and turns
  // it into a message and exit code 1.
  try {
    return RunGame(options, started);
  } catch (const std::exception& e) {
    std::cerr << "parklot: " << e.what() << "\n";
    return 1;
  }
}
