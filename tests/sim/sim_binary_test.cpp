// The simulator program itself, run as a user runs it: its transcript, its help and how it
// turns down bad command lines. It is looked for next to this test program, where the build
// puts every program.

#include "platform/log.h"
#include "sim/simulation.h"
#include "sim/tool_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parklot {
namespace {

class SimulatorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    program = testing::BuiltProgram("parklot_sim");
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "build the parklot_sim target first: no " << program;
  }

  std::filesystem::path program;
};

TEST_F(SimulatorProgram, PrintsTheTranscriptOfTheSimulationItRuns) {
  const testing::ProgramRun run = testing::RunProgram(program, {"--seconds", "90", "--seed", "9"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  log::SetEcho(false);
  SimulationOptions options;
  options.seconds = 90;
  options.seed = 9;
  const SimulationResult inProcess = RunSimulation(options);
  log::SetEcho(true);
  ASSERT_TRUE(inProcess.ok());
  EXPECT_EQ(run.out, inProcess.transcript);
}

TEST_F(SimulatorProgram, HelpNamesEveryOption) {
  const testing::ProgramRun run = testing::RunProgram(program, {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* option : {"--seconds", "--seed", "--data-dir", "--areas", "--mistakes"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

TEST_F(SimulatorProgram, ABadCommandLineExitsWithOneAndSaysWhy) {
  const testing::ScratchFolder empty;
  struct Case {
    std::vector<std::string> args;
    std::string named;  // what the message must name
  };
  const Case cases[] = {
      {{"--seconds", "0"}, "--seconds"},
      {{"--seconds", "soon"}, "--seconds"},
      {{"--seed", "-3"}, "--seed"},
      {{"--seed", "18446744073709551616"}, "--seed"},
      {{"--mistakes", "1.5"}, "--mistakes"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--areas", empty.path().string()}, "area1.json"},
  };
  for (const Case& c : cases) {
    const testing::ProgramRun run = testing::RunProgram(program, c.args);
    const std::string line = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(run.exitCode, 1) << line;
    EXPECT_TRUE(run.out.empty()) << line << ": " << run.out;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << line << ": " << run.err;
  }
}

}  // namespace
}  // namespace parklot
