#include "state/money_rounding.h"

#include <cmath>
#include <limits>

namespace parklot {

std::int64_t RoundMoney(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; every double at or beyond it is out of range.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
  // Explicit rather than std::nearbyint, which follows whatever rounding mode is set globally.
  double whole = std::floor(value);
  const double fraction = value - whole;  // exact for every double
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<std::int64_t>(whole);
}

std::string FormatMoney(double value) { return std::to_string(RoundMoney(value)); }

}  // namespace parklot
