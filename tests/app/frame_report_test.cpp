/*
 * Checks the frame-time summary on small lists whose figures can be worked out by hand, then
 * checks that the text made from a summary carries those figures.
 */
#include "frame_report.h"

#include <gtest/gtest.h>

#include <numeric>

namespace parklot::app {
namespace {

TEST(FrameReport, MedianAndNinetyNinthPercentileByNearestRank) {
  std::vector<double> hundred(100);
  std::iota(hundred.begin(), hundred.end(), 1.0);
  std::reverse(hundred.begin(), hundred.end());  // order must not matter
  struct Case {
    std::vector<double> ms;
    double median;
    double p99;
    double worst;
  };
  // For 1 to 100 the median is the mean of the middle two, (50 + 51) / 2 = 50.5, while the 99th
  // percentile is the 99th smallest value itself. With three values, rank ceil(0.99 * 3) = 3 picks
  // the largest, 9.
  const Case cases[] = {
      {hundred, 50.5, 99, 100},
      {{4, 2, 9}, 4, 9, 9},
      {{7}, 7, 7, 7},
      {std::vector<double>(1000, 3.0), 3, 3, 3},
  };
  for (const auto& c : cases) {
    const FrameReport r = Summarise(c.ms);
    EXPECT_EQ(r.frames, static_cast<int>(c.ms.size()));
    EXPECT_DOUBLE_EQ(r.medianMs, c.median);
    EXPECT_DOUBLE_EQ(r.p99Ms, c.p99);
    EXPECT_DOUBLE_EQ(r.worstMs, c.worst);
  }
  EXPECT_DOUBLE_EQ(Summarise(hundred).meanMs, 50.5);
  EXPECT_EQ(Summarise({}).frames, 0);
}

TEST(FrameReport, DescribeGivesEveryFigure) {
  const std::string text = Describe(Summarise({1, 2, 3}), 123.4, 540, 960, "llvmpipe");
  for (const char* part : {"llvmpipe", "540x960", "123.4 ms", "median 2.00 ms", "99th percentile 3.00 ms"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
  }
}

}  // namespace
}  // namespace parklot::app
