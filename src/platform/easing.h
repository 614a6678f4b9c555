#pragma once
// Easing curves: each maps progress t in [0, 1] to eased progress, 0 at t = 0 and 1 at t = 1.

namespace parklot {

enum class Ease { Linear, InSine, OutSine, InOutSine, InBack, OutBack, InQuad, OutQuad, InOutQuad };

float Evaluate(Ease ease, float t);

}  // namespace parklot
