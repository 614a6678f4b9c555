#pragma once
// A simpler free-driving car: on its first frame it hands where its target is to its
// navigation agent, once, and leaves the driving to the agent.

#include "platform/object.h"

namespace parklot {

class NavAgent;

class AICar : public Component {
 public:
  AICar() = default;
  AICar(GameObject* goal, NavAgent* driver) : target(goal), agent(driver) {}

 protected:
  void OnFirstFrame() override;

 private:
  GameObject* target = nullptr;
  NavAgent* agent = nullptr;
};

}  // namespace parklot
