/*
 * Turns progress into eased progress with one closed formula per curve, holding anything outside 0
 * to 1 at the ends.
 */
#include "platform/easing.h"

#include <cmath>
#include <numbers>

namespace parklot {
namespace {

// Overshoot of the back curves: about 10% past the target.
constexpr float kBack = 1.70158f;

}  // namespace

float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float pi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      // InBack turned end for end: u runs from -1 to 0, and at t = 0.5 the result is already about
      // 1.088, past the target before it settles.
      const float u = t - 1;
      return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

}  // namespace parklot
