#pragma once
// The display that floats above a car: price, demand badges, VIP offer and the one bar for
// waiting or parking. Every element starts hidden; the car's overlay shows what applies.

#include "platform/object.h"

namespace parklot {
class CarCanvas;
}

namespace parklot::area {

CarCanvas& BuildCarOverlay(GameObject& car, float height);

}  // namespace parklot::area
