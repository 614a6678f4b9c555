#pragma once
// Sums that stop at the ends of their type instead of overflowing: counters are read back from
// a save anyone can edit, so they may already stand at the end of their range.

#include <limits>
#include <type_traits>

namespace parklot {

template <typename T>
  requires std::is_integral_v<T>
constexpr T SaturatingAdd(T a, T b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace parklot
