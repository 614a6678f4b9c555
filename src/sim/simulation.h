#pragma once
// The headless simulator: the real game (boot scene, then the stored area) on a manual wall
// clock, stepped at a fixed 1/60 s of real time and played by the bot player, for a given
// span of game time. While an advert or the boost pop-up holds the game still, real time runs
// on and game time does not, so the span is always played out in full.
//
// The transcript has one line per whole minute of game time and a last line with the
// counts of the bot and a hash of the state:
//   00:01:00 money 230 level 1 area 1 xp 5 parked 6 purchases 1
//   end 00:10:00 taps 212 sent 98 wrong 9 refused-right 0 accepted-wrong 0 missed 1 adverts 2
//       pop-ups 1 state 8c1f0e9a2b3d4c5e   (on one line)
// Level and area are counted from 1, as the HUD shows them. The same options give the same
// transcript, byte for byte.
//
// With a time away, the game is closed and opened again on the same store (a new host, the
// wall clock moved on) at the end of every area (when its gate comes into view, the whole lot
// before it built), or every few minutes of game time; each
// reopening adds a line with the time away and the earnings its card offered, and the totals
// come on a line of their own before the last one:
//   00:04:10 away 3600 s earnings 812
//   away 2 times 7200 s earnings 1650 collected 2

#include "platform/data_folder.h"
#include "platform/preferences.h"
#include "scenes/motion_check.h"
#include "sim/bot_player.h"
#include "sim/pacing_report.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace parklot {

struct SimulationOptions {
  static constexpr float kStep = 1.0f / 60;

  double seconds = 600;  // of game time
  std::uint64_t seed = 1;
  // Empty: the shipped areas, found next to the program.
  std::filesystem::path areasDir = ShippedAreasFolder();
  // The save, the tuning file and the event log; none: a store in memory, no files at all.
  std::optional<std::filesystem::path> dataDir;
  // A store to start from instead (for tests that begin somewhere into the game).
  std::shared_ptr<Preferences> store;
  BotSettings bot;
  // Real seconds the game may stand still in a row before the run is called stuck.
  double stuckSeconds = 120;
  // Starts in this area (from 1) whatever the save says; 0: where the save is.
  int startArea = 0;
  // Measures every frame for cars passing into each other, over the kerb or askew in their stall.
  bool motionCheck = false;
  // Wall-clock seconds the game stays closed at each reopening; none: one sitting.
  std::optional<double> awaySeconds;
  // Minutes of game time between two closings; 0: close at the end of every area.
  double awayEveryMinutes = 0;
  // Keep a pacing report of the run.
  bool report = false;
  // Stop once this many areas are done (the span still caps the run); 0: play the span out.
  int areasToPlay = 0;
};

// What the reopenings brought.
struct AwaySummary {
  int times = 0;
  double seconds = 0;
  float earnings = 0;  // offered on the cards, before any doubling
};

// The figures of the last line, and of the state at the end.
struct SimulationSummary {
  double gameSeconds = 0;
  float money = 0;
  float earned = 0;  // every rise of the money counted, purchases not taken off
  float experience = 0;
  int level = 0;  // as the HUD shows it, from 1
  int area = 0;   // from 1
  int parked = 0;
  BotCounts bot;
  AwaySummary away;
  std::uint64_t stateHash = 0;
};

struct SimulationResult {
  std::string transcript;
  SimulationSummary summary;
  // Why the run could not start or had to stop; empty when it played the whole span. A run
  // that had to stop still ends its transcript with the last line, for the state it stopped in.
  std::vector<std::string> errors;
  // Error lines the game logged during the run.
  int loggedErrors = 0;
  // The worst of every frame, when the options asked for the motion check.
  std::optional<MotionFigures> motion;
  std::optional<PacingReport> report;  // when asked for

  bool ok() const { return errors.empty(); }
};

// Runs a game of its own from fresh run-long statics and resets them again at the end, so it
// must not be called while another game runs in the process. It takes the log's lines as
// they come, to count the errors.
SimulationResult RunSimulation(const SimulationOptions& options);

}  // namespace parklot
