// The determinism baseline: ten game minutes on a fixed seed must give the checked-in
// transcript and state hash byte for byte, in every build type. A change that alters the game
// on purpose rewrites the baseline in the same commit and says why.

#include "platform/log.h"
#include "sim/simulation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace parklot {
namespace {

const std::filesystem::path kBaseline = std::filesystem::path(PARKLOT_SOURCE_DIR) / "tests/sim/baseline/seed1-600s.txt";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DeterminismBaseline, TenMinutesOnSeedOneGiveTheCheckedInTranscript) {
  log::SetEcho(false);
  SimulationOptions options;
  options.seconds = 600;
  options.seed = 1;
  const SimulationResult result = RunSimulation(options);
  log::SetEcho(true);
  ASSERT_TRUE(result.ok());

  if (const char* update = std::getenv("PARKLOT_UPDATE_BASELINE"); update && std::string(update) == "1") {
    std::ofstream(kBaseline, std::ios::binary) << result.transcript;
    GTEST_SKIP() << "baseline rewritten: " << kBaseline;
  }
  ASSERT_TRUE(std::filesystem::exists(kBaseline)) << kBaseline;
  EXPECT_EQ(result.transcript, ReadFile(kBaseline))
      << "The game no longer plays as the baseline says. If that is on purpose, rewrite it with\n"
         "  PARKLOT_UPDATE_BASELINE=1 build/test/test_sim --gtest_filter='DeterminismBaseline.*'\n"
         "and say in the commit why the game changed.";
}

}  // namespace
}  // namespace parklot
