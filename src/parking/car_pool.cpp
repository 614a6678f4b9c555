/*
 * Keeps a list of cars that is filled at creation and grows when needed. GetCar shuffles the list
 * and takes the first switched-off car; if none is free, it adds one through CreateNewCar. The
 * active flag is the only record of use, so handing out and taking back merely switch it.
 */
#include "parking/car_pool.h"

#include "parking/car_controller.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace parklot {
namespace {

RunStaticReset reset_([] { CarPool::instance = nullptr; });

}  // namespace

void CarPool::OnCreate() {
  instance = this;
  for (const Template& recipe : cars) {
    for (int i = 0; i < amountOfEach; ++i) CreateNewCar(recipe);
  }
}

void CarPool::OnDestroyed() {
  // A newer pool may already have put itself here, and its pointer must survive this one's end.
  if (instance == this) instance = nullptr;
}

CarController* CarPool::CreateNewCar(const Template& recipe) {
  GameObject& copy = scene().Instantiate(recipe);
  // Switched off before it joins the list, since an active car counts as in use and GetCar would
  // pass it over.
  copy.SetActive(false);
  auto* car = copy.GetComponent<CarController>();
  if (!car) {
    log::Error("car template \"{}\" makes no car: its root object has no CarController", recipe.name);
    scene().Destroy(copy);
    return nullptr;
  }
  pool.push_back(car);
  return car;
}

void CarPool::Shuffle() {
  // A fresh sequence per call, drawn from the game's seeded source so a run replays exactly.
  Random sequence = host().random().Fork();
  keyed_.clear();
  // The index breaks ties: keys 7, 3, 7 at 0, 1, 2 give the order 1, 0, 2.
  for (std::size_t i = 0; i < pool.size(); ++i) keyed_.push_back({sequence.NextU32(), i, pool[i]});
  // A stable sort by key, without the buffer std::stable_sort takes from the heap.
  std::sort(keyed_.begin(), keyed_.end(),
            [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.at < b.at; });
  for (std::size_t i = 0; i < keyed_.size(); ++i) pool[i] = keyed_[i].car;
}

CarController* CarPool::GetCar() {
  Shuffle();
  for (CarController* car : pool) {
    if (!car->gameObject().activeInHierarchy()) {
      car->gameObject().SetActive(true);
      return car;
    }
  }
  if (cars.empty()) {
    log::Error("car pool \"{}\" cannot make a car: it has no car templates", gameObject().name());
    return nullptr;
  }
  const int index = host().random().Range(0, static_cast<int>(cars.size()));
  CarController* car = CreateNewCar(cars[static_cast<std::size_t>(index)]);
  if (car) car->gameObject().SetActive(true);
  return car;
}

void CarPool::RemoveCar(CarController* car) {
  if (car) car->gameObject().SetActive(false);
}

}  // namespace parklot
