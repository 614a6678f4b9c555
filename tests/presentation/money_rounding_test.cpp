/*
 * Pins down how money becomes whole numbers and text: halves go to the even neighbour, and values
 * an integer can't hold give a fixed result.
 */
#include "state/money_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace parklot {
namespace {

TEST(MoneyRoundingTest, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    std::int64_t expected;
  };
  // The last value is 2^52 + 1, where doubles are a whole unit apart: adding 0.5 and flooring
  // would give the even number above it.
  const Case cases[] = {
      {12.5, 12},   {13.5, 14},   {58.5, 58},  {59.5, 60},   {0.5, 0},     {1.5, 2},
      {-0.5, 0},    {-1.5, -2},   {-2.5, -2},  {0, 0},       {12.49, 12},  {12.51, 13},
      {-12.51, -13}, {199.99f, 200}, {4503599627370497.0, 4503599627370497},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundMoney(c.value), c.expected) << c.value;
  }
}

TEST(MoneyRoundingTest, ValuesOutsideTheRangeStayReadable) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so these need
  // handling before the cast.
  EXPECT_EQ(RoundMoney(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RoundMoney(std::numeric_limits<double>::infinity()), kMax);
  EXPECT_EQ(RoundMoney(-std::numeric_limits<double>::infinity()), kMin);
  EXPECT_EQ(RoundMoney(1e300), kMax);
  EXPECT_EQ(RoundMoney(-9223372036854775808.0), kMin);
}

TEST(MoneyRoundingTest, FormatIsPlainDigits) {
  EXPECT_EQ(FormatMoney(12.5), "12");
  EXPECT_EQ(FormatMoney(1234567.5), "1234568");
  EXPECT_EQ(FormatMoney(-3.5), "-4");
  EXPECT_EQ(FormatMoney(0), "0");
}

}  // namespace
}  // namespace parklot
