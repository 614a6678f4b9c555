/*
 * Converts calendar dates and the system time to local clock ticks, and moves the manual clock by
 * seconds. Both conversions count from the same day, so their results can be compared directly.
 */
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/saturating.h"

namespace parklot {
namespace {

// Days from 0001-01-01 to the given date, proleptic Gregorian.
std::int64_t DaysFromCivil(int year, int month, int day) {
  const std::int64_t y = year - 1;
  static constexpr int kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Whole years before this one, with their leap days. For 1970-01-01, y is 1969: 718685 + 492 -
  // 19 + 4 = 719162 days, which times 86400 seconds gives exactly kUnixEpochTicks.
  std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  // The month must be 1 to 12, as it indexes the table; the leap day counts only from March on.
  days += kDaysBeforeMonth[month - 1] + (leap && month > 2 ? 1 : 0);
  return days + day - 1;
}

// Ticks from 0001-01-01 to the Unix epoch.
constexpr ClockTicks kUnixEpochTicks = 621'355'968'000'000'000;

}  // namespace

ClockTicks TicksFromDate(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t seconds = DaysFromCivil(year, month, day) * 86'400 + hour * 3'600 + minute * 60 + second;
  return seconds * kTicksPerSecond;
}

ClockTicks SystemWallClock::NowTicks() const {
  using namespace std::chrono;
  const auto since_epoch = system_clock::now().time_since_epoch();
  const std::time_t now = system_clock::to_time_t(system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // The offset is in seconds east of UTC and includes daylight saving time.
  const ClockTicks offset = static_cast<ClockTicks>(local.tm_gmtoff) * kTicksPerSecond;
  return kUnixEpochTicks + duration_cast<nanoseconds>(since_epoch).count() / 100 + offset;
}

void ManualWallClock::AdvanceSeconds(double seconds) {
  const double ticks = seconds * static_cast<double>(kTicksPerSecond);
  // 2^63 as a double: the first value a tick count cannot hold.
  constexpr double kLimit = 9223372036854775808.0;
  // Stays 0 for NaN. The range is tested before the cast because converting a double outside it is
  // undefined behaviour.
  ClockTicks step = 0;
  if (ticks >= kLimit) {
    step = std::numeric_limits<ClockTicks>::max();
  } else if (ticks <= -kLimit) {
    step = std::numeric_limits<ClockTicks>::min();
  } else if (!std::isnan(ticks)) {
    step = static_cast<ClockTicks>(ticks);
  }
  now_ = SaturatingAdd(now_, step);
}

}  // namespace parklot
