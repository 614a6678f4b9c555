// The motion check over a few game minutes of bot play in each area: no car passes into
// another, parked cars stand inside their stalls and straight in them, and the lot keeps
// moving. How far cars stray off the ground is not held to zero: where no way keeps to the
// ground, a car may brush the kerb by a few hundredths of a unit (a few centimetres). It is
// held below 0.05, and printed and recorded.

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

  EXPECT_EQ(m.overlaps, 0) << m.Line();
  EXPECT_EQ(m.overlap, 0.0f) << m.Line();
  EXPECT_LT(m.offGround, 0.05f) << m.Line();
  EXPECT_GT(m.parkedFrames, 0) << "no car reached a place";
  EXPECT_LT(m.headingError, 5.0f);
  EXPECT_LT(m.outsideStall, 0.05f);
  // A lot where cars wait on each other for good parks next to nothing.
  EXPECT_GE(result.summary.parked, 4) << result.transcript;
}

INSTANTIATE_TEST_SUITE_P(EveryArea, MotionCheckTest, ::testing::Range(1, 7));

}  // namespace
}  // namespace parklot
