#pragma once
// Makes an area's cars from a few templates and reuses them: a car that has left the lot is
// switched off and handed out again, so new cars are made only when every one is in use.
// A car is in use exactly while its object is active.

#include "platform/object.h"
#include "platform/scene.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parklot {

class CarController;

class CarPool : public Component {
 public:
  // The pool of the current area, taken at creation.
  static inline CarPool* instance = nullptr;

  // The models a car can be made from; each builds a root object carrying a CarController.
  std::vector<Template> cars;
  // Copies made of every template at creation.
  int amountOfEach = 3;
  // Every car this pool has made, in the order of the last shuffle.
  std::vector<CarController*> pool;

  // A free car, now switched on, chosen evenly among the free ones; a new copy of a
  // randomly chosen template when none is free. Null only when the templates cannot make
  // a car (then an error names the cause).
  CarController* GetCar();
  // One switched-off copy of the template, added to the pool. Null, with an error naming
  // the template, when its copy carries no CarController.
  CarController* CreateNewCar(const Template& recipe);
  // Switches the car off; it stays in the pool and is free from now on.
  void RemoveCar(CarController* car);

 protected:
  void OnCreate() override;
  void OnDestroyed() override;

 private:
  void Shuffle();

  struct Keyed {
    std::uint32_t key;
    std::size_t at;  // where it stood: equal keys keep their order
    CarController* car;
  };
  std::vector<Keyed> keyed_;  // only within Shuffle, kept for its capacity
};

}  // namespace parklot
