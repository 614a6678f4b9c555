#pragma once
// The next thing to buy in the lot: the cheapest slot, bay or gate that is shown and not
// bought yet, and how far the area has come.

#include <string>

namespace parklot {

class GameObject;
class Scene;

struct NextGoal {
  enum class Kind { Slot, Bay, Gate };

  Kind kind = Kind::Slot;
  GameObject* object = nullptr;  // none: nothing shown is left to buy
  float price = 0;

  explicit operator bool() const { return object != nullptr; }
};

// On equal prices the slot comes before the bay and the bay before the gate: the gate ends
// the area, so it is the last thing to point at.
NextGoal FindNextGoal(const Scene& scene);

struct AreaProgress {
  int slotsBought = 0;
  int slots = 0;  // every slot of the area, hidden ones included
};

AreaProgress FindAreaProgress(const Scene& scene);

}  // namespace parklot
