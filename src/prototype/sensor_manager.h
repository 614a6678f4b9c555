#pragma once
// A sensor on a child object of the free-driving car: while an object with the tag
// `tagName` is inside the sensor's trigger volume, the car stops. It keeps no count: the
// first tagged object to leave lets the car go, even if another is still inside.

#include "platform/object.h"

#include <string>

namespace parklot {

class CarAI;

class SensorManager : public Component {
 public:
  std::string tagName;

  // The car it stops, once its first frame has found it on the parent object.
  CarAI* car() const { return carAI; }

 protected:
  void OnFirstFrame() override;

 private:
  void Entered(const GameObject& other);
  void Left(const GameObject& other);

  CarAI* carAI = nullptr;
};

}  // namespace parklot
