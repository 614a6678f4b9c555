#pragma once
// Angles in degrees brought within half a turn either way, as routes and footprints compare
// headings.

#include <cmath>

namespace parklot {

// std::remainder(degrees, 360), the same value bit for bit: an angle already within half a
// turn (nearly every turn between two route points) is its own remainder, so the library
// call is left for the rest.
inline float WrapHalfTurn(float degrees) { return std::abs(degrees) <= 180.0f ? degrees : std::remainder(degrees, 360.0f); }

}  // namespace parklot
