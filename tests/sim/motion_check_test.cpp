// The motion check over a few game minutes of bot play in each area: parked cars stand
// inside their stalls and straight in them, and the lot keeps moving. The figures the check
// does not yet hold to zero (overlaps, off the ground: the worst and how many times) are printed
// and recorded with the test.

#include "sim/simulation.h"

#include <gtest/gtest.h>

#include <string>

namespace parklot {
namespace {

class MotionCheckTest : public ::testing::TestWithParam<int> {};

TEST_P(MotionCheckTest, ParkedCarsStandStraightInTheirStallsAndTheLotKeepsMoving) {
  SimulationOptions options;
  options.seconds = 90;
  options.startArea = GetParam();
  options.motionCheck = true;
  const SimulationResult result = RunSimulation(options);
  ASSERT_TRUE(result.ok()) << result.errors.front();
  ASSERT_TRUE(result.motion);
  const MotionFigures& m = *result.motion;
  std::cout << "area " << GetParam() << ": " << m.Line() << "\n";
  RecordProperty("overlap", std::to_string(m.overlap));
  RecordProperty("offGround", std::to_string(m.offGround));
  RecordProperty("overlaps", std::to_string(m.overlaps));
  RecordProperty("offGrounds", std::to_string(m.offGrounds));

  EXPECT_GT(m.parkedFrames, 0) << "no car reached a place";
  EXPECT_LT(m.headingError, 5.0f);
  EXPECT_LT(m.outsideStall, 0.05f);
  // A lot where cars wait on each other for good parks next to nothing.
  EXPECT_GE(result.summary.parked, 4) << result.transcript;
}

INSTANTIATE_TEST_SUITE_P(EveryArea, MotionCheckTest, ::testing::Range(1, 7));

}  // namespace
}  // namespace parklot
