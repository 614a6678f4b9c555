#pragma once
// One car of the lot. For now it carries only its lifecycle state; the pool tells a car in
// use from a free one by its object's active flag alone.

#include "platform/object.h"

namespace parklot {

class CarController : public Component {
 public:
  // Ordered: `state <= State::idle` means not yet sent anywhere.
  enum class State { instantiated = 0, idle = 1, moving = 2, parked = 3, completed = 4 };

  // Written only by the car itself.
  State state = State::instantiated;
};

}  // namespace parklot
