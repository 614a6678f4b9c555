#pragma once
// The destination holder of the path-finding mover: `target` is the object whose current
// position the mover on the same object drives to, or none.
//
// Every assignment to `target` is a new order, even of the object it already held: the mover
// then forgets the drive and any arrival of the order before. So a car that is reused, or sent
// to the same place again, only ever hears of arriving where it was last sent.
//
// The target object must outlive the order: clear `target` before destroying it.

#include "platform/object.h"

#include <cstdint>

namespace parklot {

class DestinationTarget {
 public:
  DestinationTarget() = default;
  DestinationTarget(const DestinationTarget&) = delete;
  DestinationTarget& operator=(const DestinationTarget& other) { return *this = other.get(); }
  DestinationTarget& operator=(GameObject* object) {
    object_ = object;
    ++orders_;
    return *this;
  }

  GameObject* get() const { return object_; }
  operator GameObject*() const { return object_; }
  GameObject* operator->() const { return object_; }
  // Counts the assignments; the mover compares it to tell a new order from the old one.
  std::uint64_t orders() const { return orders_; }

 private:
  GameObject* object_ = nullptr;
  std::uint64_t orders_ = 0;
};

class PathDestination : public Component {
 public:
  DestinationTarget target;
};

// On a target: a drive to it that does not end standing (the mover's `standsAtEnd` false)
// arrives along the target's facing, over a straight last `run`, as a car leaves down a road.
class ArriveAlong : public Component {
 public:
  float run = 3;
};

}  // namespace parklot
