// Plays the game headless on a run of seeds, each with a pacing report, and prints min /
// median / max per figure against the pacing goals. The seeds play in child processes, a few
// at a time: a game holds run-long statics, so two cannot share a process.

#include "bot_options.h"
#include "platform/log.h"
#include "sim/simulation.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace parklot;

// The child's side: play one seed and leave its report in `file`.
int PlaySeed(SimulationOptions options, std::uint64_t seed, const std::filesystem::path& file) {
  options.seed = seed;
  log::SetEcho(false);
  const SimulationResult result = RunSimulation(options);
  for (const std::string& problem : result.errors) std::cerr << "seed " << seed << ": " << problem << "\n";
  if (!result.report) return 1;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << ReportJson(*result.report);
  // Closing flushes the buffer, so a write that fails only at the end still shows in the stream's
  // state tested below.
  out.close();
  return out && result.ok() ? 0 : 1;
}

// A file that cannot be opened gives an empty string and no error, so the caller cannot tell it
// from an empty file here.
std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  SimulationOptions options;
  // These defaults have to be set before the options are declared: capture_default_str takes the
  // help text's defaults from the variables at that moment, and BotOptions builds its reaction
  // text from them.
  options.report = true;
  options.areasToPlay = area::kAreaFiles;
  options.seconds = 4 * 3600;
  options.bot.reactionMin = 1.0f;
  options.bot.reactionMax = 2.5f;
  int seeds = 10;
  std::uint64_t firstSeed = 1;
  int jobs = 2;
  std::filesystem::path keep;

  CLI::App cli{"Parklot pacing: plays the game headless on several seeds with a pacing report each and prints "
               "min / median / max per figure against the pacing goals."};
  cli.add_option("--seeds", seeds, "How many seeds")->check(CLI::PositiveNumber)->capture_default_str();
  cli.add_option("--first-seed", firstSeed, "The first seed; the others follow it")->capture_default_str();
  cli.add_option("--jobs", jobs, "Seeds played at once")->check(CLI::PositiveNumber)->capture_default_str();
  cli.add_option("--seconds", options.seconds, "Game time each seed may play at most")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  cli.add_option("--areas-to-play", options.areasToPlay, "Stop each seed once this many areas are done")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  cli.add_option("--areas", options.areasDir, "Folder of the area data files")->capture_default_str();
  BotOptions bot(options.bot);
  bot.AddTo(cli);
  cli.add_option("--keep", keep, "Folder to keep each seed's report in (seed-N.json)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {
    // A request for help also arrives as an exception; it prints the help and returns 0.
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    cli.exit(e);
    return 1;
  }
  if (!bot.Apply("parklot_pacing")) return 1;

  std::error_code ec;
  const bool kept = !keep.empty();
  // The process id keeps two runs at the same time from sharing a temporary folder.
  const std::filesystem::path folder =
      kept ? keep : std::filesystem::temp_directory_path() / fmt::format("parklot-pacing-{}", getpid());
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::cerr << "parklot_pacing: cannot use the folder " << folder.string() << ": " << ec.message() << "\n";
    return 1;
  }
  // Parent and child build the same path from the seed. That is how a report gets back, since
  // after the fork the two share no ordinary memory.
  auto fileOf = [&](std::uint64_t seed) { return folder / fmt::format("seed-{}.json", seed); };

  // The children not yet waited for, each with the seed it plays. The size is the number of jobs
  // in progress.
  std::map<pid_t, std::uint64_t> running;
  // One seed can add to this twice, at its exit and when its report is read. Only whether it is 0
  // matters, for the exit code.
  int failed = 0;
  // Blocks until a child ends, whichever it is. A death by signal counts as a failure like a
  // nonzero exit code, and WIFEXITED is tested first because WEXITSTATUS has a meaning only after
  // a normal exit.
  auto reap = [&] {
    int status = 0;
    const pid_t child = wait(&status);
    if (child <= 0) return;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::cerr << "parklot_pacing: seed " << running[child] << " did not play through\n";
      ++failed;
    }
    running.erase(child);
  };
  // Starts the seeds in order and waits whenever all places are taken: with two jobs, the third
  // seed starts once either of the first two has ended.
  for (int i = 0; i < seeds; ++i) {
    const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(i);
    while (static_cast<int>(running.size()) >= jobs) reap();
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
      std::cerr << "parklot_pacing: cannot start a process for seed " << seed << "\n";
      ++failed;
      continue;
    }
    if (child == 0) {
      // Stays 1 if PlaySeed throws, so the parent counts the seed as failed.
      int code = 1;
      try {
        code = PlaySeed(options, seed, fileOf(seed));
      } catch (const std::exception& e) {
        std::cerr << "seed " << seed << ": " << e.what() << "\n";
      }
      // _exit flushes no stdio buffers, so that is done by hand. It also skips the exit handlers
      // and static destructors inherited from the parent.
      std::fflush(nullptr);
      _exit(code);
    }
    running[child] = seed;
  }
  while (!running.empty()) reap();

  // Reports are read in seed order after all children have ended, so the table does not depend on
  // who finished first. A seed whose report cannot be read is left out; one that had errors but
  // still left a report is included.
  std::vector<PacingReport> reports;
  for (int i = 0; i < seeds; ++i) {
    const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(i);
    try {
      reports.push_back(ReadReportJson(ReadWhole(fileOf(seed))));
    } catch (const std::exception& e) {
      std::cerr << "parklot_pacing: seed " << seed << ": " << e.what() << "\n";
      ++failed;
    }
  }
  if (!kept) std::filesystem::remove_all(folder, ec);

  std::cout << fmt::format("reaction {}:{} s, adverts {}, mistakes {}\n", options.bot.reactionMin,
                           options.bot.reactionMax, bot.adverts(), options.bot.mistakeRate)
            << PacingTable(reports) << std::flush;
  return failed == 0 ? 0 : 1;
}
