// The headless simulator's command line: plays the real game with the bot player for a span
// of game time and prints the transcript (see sim/simulation.h for its lines), and on request
// a pacing report (see sim/pacing_report.h); or plays a recording of a game (see sim/replay.h).

#include "bot_options.h"
#include "sim/replay.h"
#include "sim/simulation.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Turns the outcome of a replay into an exit code: 0 when the result is ok, and 1 for an error, a
// result that is not ok or an exception. Warnings go to standard error and leave the code as it
// is.
int Replay(const std::filesystem::path& file, const std::filesystem::path& areas) {
  using namespace parklot;
  ReplayOptions options;
  options.areasDir = areas;
  // The name and the version are joined at compile time, so PARKLOT_VERSION has to be a string
  // literal.
  options.program = "parklot_sim " PARKLOT_VERSION;
  try {
    const ReplayResult result = ReplayRecordingFile(file, options);
    for (const std::string& warning : result.warnings) std::cerr << "parklot_sim: " << warning << "\n";
    if (!result.error.empty()) {
      std::cerr << "parklot_sim: " << file.string() << ": " << result.error << "\n";
      return 1;
    }
    std::cout << result.Text() << std::flush;
    return result.ok() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "parklot_sim: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace parklot;
  SimulationOptions options;
  std::filesystem::path dataDir;

  CLI::App cli{
      "Parklot headless simulator: plays the game with a bot that taps like a person, prints one line per game "
      "minute (time, money, level, area, experience, cars parked, purchases) and a last line with a hash of the "
      "state. The same options give the same transcript."};
  cli.set_version_flag("--version", "parklot_sim " PARKLOT_VERSION);
  cli.add_option("--seconds", options.seconds, "Game time to play, in seconds")->capture_default_str();
  // Read as text and parsed here: CLI11 would wrap a negative seed round, cap one too big and
  // read "010" as octal, all without a word.
  std::string seedText = std::to_string(options.seed);
  cli.add_option("--seed", seedText, "Seed of the game's random source and of the bot's choices (decimal)")
      ->capture_default_str();
  cli.add_option("--data-dir", dataDir,
                 "Folder of the save (progress.sqlite), the tuning file and the event log; the run starts from the "
                 "save and leaves its progress there (default: a store in memory, no files)");
  cli.add_option("--areas", options.areasDir, "Folder of the area data files")->capture_default_str();
  BotOptions bot(options.bot);
  bot.AddTo(cli);
  std::filesystem::path reportFile;
  cli.add_option("--report", reportFile,
                 "Write a pacing report (events, a summary per area, the pacing goals) as JSON to this file and its "
                 "readable summary to standard output after the transcript");
  cli.add_option("--areas-to-play", options.areasToPlay, "Stop once this many areas are done (0: play the span out)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  // Held apart from the options, so that options.awaySeconds is touched only when --away was
  // given.
  double awaySeconds = 0;
  cli.add_option("--away", awaySeconds,
                 "Close the game at the end of every area (when its gate comes into view) and open it again this many seconds of wall-clock time later; "
                 "the transcript then shows what each absence earned")
      ->check(CLI::PositiveNumber);
  cli.add_option("--away-every", options.awayEveryMinutes,
                 "With --away: close the game every this many minutes of game time instead of at area boundaries")
      ->check(CLI::PositiveNumber);
  cli.add_option("--area", options.startArea, "Start in this area (1 to 6) whatever the save says")
      ->check(CLI::Range(1, 6));
  cli.add_flag("--motion-check", options.motionCheck,
               "Watch every frame for cars that pass into each other, leave the drivable ground or stand askew "
               "in their stall, and print the worst figures after the transcript");
  std::filesystem::path replayFile;
  auto* replay = cli.add_option("--replay", replayFile,
                                "Play a recording made with parklot --record, with no window, from the save it "
                                "recorded (no save of yours is touched); print the first frame that differs from the "
                                "recorded game, if one does, and the final state hash against the recorded one");
  // These options make no sense beside a recording, so giving one is an error instead of being
  // ignored. get_option throws for a name it does not know, so this loop has to follow the
  // declarations. --areas stays allowed, because Replay uses it.
  for (const char* name : {"--seconds", "--seed", "--data-dir", "--report", "--areas-to-play", "--away", "--area"}) {
    replay->excludes(cli.get_option(name));
  }
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {
    // Help and version requests arrive here as exceptions too, and end with 0.
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // CLI11 has a code per kind of mistake; a caller only needs to tell failure from success.
    cli.exit(e);
    return 1;
  }
  // Comes before the checks below, which concern only a game played by the bot.
  if (!replayFile.empty()) return Replay(replayFile, options.areasDir);
  // Written as a negated comparison so that NaN is refused as well, since NaN > 0 is false. The
  // second test refuses infinity.
  if (!(options.seconds > 0) || !std::isfinite(options.seconds)) {
    std::cerr << "parklot_sim: --seconds must be a positive number of game seconds, not " << options.seconds << "\n";
    return 1;
  }
  // For an unsigned target from_chars takes decimal digits only: "010" reads as 10, a minus sign
  // is refused, and a number beyond 64 bits sets the error.
  const auto [end, error] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), options.seed);
  // Text left over counts as a mistake: "12x" parses as 12 with no error, but `end` then points at
  // the x and not at the end of the text.
  if (error != std::errc() || end != seedText.data() + seedText.size() || seedText.empty()) {
    std::cerr << "parklot_sim: --seed must be a whole number from 0 to " << std::numeric_limits<std::uint64_t>::max()
              << ", not \"" << seedText << "\"\n";
    return 1;
  }
  if (!dataDir.empty()) options.dataDir = dataDir;
  if (cli.count("--away")) options.awaySeconds = awaySeconds;
  // --away-every only changes when the game is closed, while --away says for how long, so the
  // first has no effect to give without the second.
  if (cli.count("--away-every") && !options.awaySeconds) {
    std::cerr << "parklot_sim: --away-every needs --away SECONDS\n";
    return 1;
  }
  // The bot's text options are converted only now, after the parse has filled them and before the
  // simulation reads the settings.
  if (!bot.Apply("parklot_sim")) return 1;
  // Naming a report file is what asks the simulation for a report; without one, the report branch
  // below is not meant to run.
  options.report = !reportFile.empty();

  try {
    const SimulationResult result = RunSimulation(options);
    // The transcript goes out before the report is written, so a report file that cannot be
    // written does not cost the user the transcript.
    std::cout << result.transcript;
    if (result.motion) std::cout << result.motion->Line() << "\n";
    std::cout << std::flush;
    if (result.report) {
      std::ofstream out(reportFile, std::ios::binary | std::ios::trunc);
      out << ReportJson(*result.report);
      // A full disk may show only when the buffer is flushed, so the file is closed before its
      // state is tested. The readable summary is printed only once the JSON has been written.
      out.close();
      if (!out) {
        std::cerr << "parklot_sim: cannot write the report to " << reportFile.string() << "\n";
        return 1;
      }
      std::cout << ReportText(*result.report) << std::flush;
    }
    // The game's own log lines have gone to standard error as they came.
    for (const std::string& problem : result.errors) std::cerr << "parklot_sim: " << problem << "\n";
    // A run with problems has still printed its transcript and any report by now; the exit code is
    // what tells a caller that it was not ok.
    return result.ok() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "parklot_sim: " << e.what() << "\n";
    return 1;
  }
}
