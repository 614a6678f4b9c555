#pragma once
// Turns a car's payment into a money pick-up above the car; after a short moment the HUD
// takes it over and flies it to the counter, where the money is credited.

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sequence.h"

#include <glm/vec3.hpp>

namespace parklot {

class MoneyGenerator : public Component {
 public:
  static inline MoneyGenerator* instance = nullptr;

  Template SingleMoney;

  // `amount` is the car's price when it pays, `position` where the car is; `vip` for a car
  // whose VIP offer was claimed.
  void GenerateMoney(const glm::vec3& position, float amount, bool vip = false);

 protected:
  void OnCreate() override;
  void OnDestroyed() override;

 private:
  Sequence HandOver(GameObject& money, float amount, bool vip);

  // Payments still waiting for their hand-over to the HUD.
  float waiting_ = 0;
};

}  // namespace parklot
