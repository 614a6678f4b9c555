/*
 * Checks a pool that makes switched-off cars from templates up front, hands out a random free one
 * switched on, builds one more when none is free, and takes cars back for reuse. MakePool builds
 * the pool inside a batch, because the pool fills itself when the batch ends and needs its
 * templates by then. The tests read the pool's own list to see whether it grew. Random picks come
 * from the fixture's seed, so the statistical limits give the same result on each run.
 */
#include "platform/fixture.h"

#include "parking/car_controller.h"
#include "parking/car_pool.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace parklot {
namespace {

using testing::HostFixture;

Template CarTemplate(std::string name) {
  return {std::move(name), [](GameObject& root) { root.AddComponent<CarController>(); }};
}

std::vector<Template> FourModels() {
  return {CarTemplate("sedan"), CarTemplate("van"), CarTemplate("taxi"), CarTemplate("pickup")};
}

class CarPoolTest : public ::testing::Test {
 protected:
  explicit CarPoolTest(std::uint64_t seed = 7) : f(seed) {}

  // The component exists before its fields are set, so the batch stays open until the return; the
  // pool then creates its copies from these values, four templates times three giving 12 cars.
  CarPool& MakePool(std::vector<Template> templates, int amountOfEach = 3) {
    Scene::BuildBatch batch(f.scene());
    auto& pool = f.scene().CreateObject("CarPool").AddComponent<CarPool>();
    pool.cars = std::move(templates);
    pool.amountOfEach = amountOfEach;
    return pool;
  }

  static int ActiveCount(const CarPool& pool) {
    int n = 0;
    for (auto* car : pool.pool) n += car->gameObject().activeInHierarchy() ? 1 : 0;
    return n;
  }

  HostFixture f;
};

TEST_F(CarPoolTest, CreationMakesSwitchedOffCopiesOfEveryTemplate) {
  CarPool& pool = MakePool(FourModels());
  EXPECT_EQ(CarPool::instance, &pool);
  ASSERT_EQ(pool.pool.size(), 12u);
  std::map<std::string, int> copies;
  for (auto* car : pool.pool) {
    EXPECT_FALSE(car->gameObject().activeSelf());
    EXPECT_EQ(car->gameObject().parent(), nullptr);
    EXPECT_EQ(car->state, CarController::State::instantiated);
    ++copies[car->gameObject().name()];
  }
  EXPECT_EQ(copies, (std::map<std::string, int>{{"sedan", 3}, {"van", 3}, {"taxi", 3}, {"pickup", 3}}));
}

TEST_F(CarPoolTest, NoCopiesUpFrontWhenAmountIsZeroOrLess) {
  // Zero and a negative amount both leave the list empty, so the first GetCar has to build a car
  // on demand.
  for (const int amount : {0, -2}) {
    CarPool& pool = MakePool(FourModels(), amount);
    EXPECT_TRUE(pool.pool.empty()) << amount;
    ASSERT_NE(pool.GetCar(), nullptr);
    EXPECT_EQ(pool.pool.size(), 1u);
  }
}

TEST_F(CarPoolTest, GrowsByOneWhenEveryCarIsInUse) {
  CarPool& pool = MakePool(FourModels());
  std::set<CarController*> inUse;
  for (int i = 0; i < 12; ++i) {
    CarController* car = pool.GetCar();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->gameObject().activeInHierarchy());
    EXPECT_TRUE(inUse.insert(car).second) << "handed out twice";
  }
  EXPECT_EQ(pool.pool.size(), 12u);

  CarController* thirteenth = pool.GetCar();
  ASSERT_NE(thirteenth, nullptr);
  EXPECT_EQ(inUse.count(thirteenth), 0u);
  EXPECT_TRUE(thirteenth->gameObject().activeInHierarchy());
  EXPECT_EQ(pool.pool.size(), 13u);
  EXPECT_EQ(ActiveCount(pool), 13);
}

TEST_F(CarPoolTest, ACarHandedBackIsFreeForTheVeryNextPick) {
  CarPool& pool = MakePool(FourModels());
  std::vector<CarController*> cars;
  for (int i = 0; i < 12; ++i) cars.push_back(pool.GetCar());
  // The other eleven cars stay in use, so the one just returned is the sole free car and a random
  // pick must find it. A size still at 12 shows that it was reused and nothing was built.
  for (CarController* returned : {cars[4], cars[0], cars[11]}) {
    pool.RemoveCar(returned);
    EXPECT_FALSE(returned->gameObject().activeSelf());
    EXPECT_EQ(pool.GetCar(), returned);
    EXPECT_EQ(pool.pool.size(), 12u);
  }
}

TEST_F(CarPoolTest, ChoosesEvenlyAmongFreeCarsAndNeverACarInUse) {
  CarPool& pool = MakePool(FourModels());
  std::set<CarController*> inUse;
  for (int i = 0; i < 4; ++i) inUse.insert(pool.GetCar());

  constexpr int kPicks = 16000;  // 8 free cars: 2,000 each expected, one standard deviation ~42
  std::map<CarController*, int> chosen;
  for (int i = 0; i < kPicks; ++i) {
    CarController* car = pool.GetCar();
    ASSERT_EQ(inUse.count(car), 0u) << "a car in use was handed out";
    ++chosen[car];
    // Handing the car straight back leaves the same eight free for the next pick, which keeps the
    // expected share at one in eight.
    pool.RemoveCar(car);
  }
  EXPECT_EQ(pool.pool.size(), 12u);
  ASSERT_EQ(chosen.size(), 8u);
  for (const auto& [car, count] : chosen) {
    // The limits lie 300 from the expected 2,000, about seven standard deviations.
    EXPECT_GT(count, 1700);
    EXPECT_LT(count, 2300);
  }
}

TEST_F(CarPoolTest, GrowthPicksTheTemplateEvenly) {
  CarPool& pool = MakePool(FourModels(), 0);
  constexpr int kCars = 800;  // 200 of each expected, one standard deviation ~12
  // The pool starts empty and no car is handed back, so each call must build one; the names in the
  // list then show which template was picked.
  for (int i = 0; i < kCars; ++i) ASSERT_NE(pool.GetCar(), nullptr);
  std::map<std::string, int> made;
  for (auto* car : pool.pool) ++made[car->gameObject().name()];
  ASSERT_EQ(made.size(), 4u);
  for (const auto& [name, count] : made) {
    EXPECT_GT(count, 140) << name;
    EXPECT_LT(count, 260) << name;
  }
}

TEST_F(CarPoolTest, ATemplateWithoutACarIsRefusedWithAnError) {
  CarPool& pool = MakePool({CarTemplate("sedan")}, 1);
  // Drains what was logged while the pool was built, so the count below covers just the refusal.
  log::TakeLines();
  const Template bare{"crate", [](GameObject&) {}};
  EXPECT_EQ(pool.CreateNewCar(bare), nullptr);
  EXPECT_EQ(pool.pool.size(), 1u);
  const auto lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find("\"crate\""), std::string::npos) << lines[0].text;
}

TEST_F(CarPoolTest, AnExhaustedPoolWithoutTemplatesGivesNoCar) {
  CarPool& pool = MakePool({});
  log::TakeLines();
  EXPECT_EQ(pool.GetCar(), nullptr);
  EXPECT_EQ(log::TakeLines().size(), 1u);
}

TEST_F(CarPoolTest, LeavingTheAreaClearsTheInstance) {
  CarPool& pool = MakePool(FourModels());
  ASSERT_EQ(CarPool::instance, &pool);
  f.scene().Destroy(pool.gameObject());
  f.Frame();
  EXPECT_EQ(CarPool::instance, nullptr);
}

// The picks replay exactly from the game's seed.
std::vector<int> PickOrder(std::uint64_t seed) {
  HostFixture f(seed);
  CarPool* made = nullptr;
  {
    Scene::BuildBatch batch(f.scene());
    made = &f.scene().CreateObject("CarPool").AddComponent<CarPool>();
    made->cars = FourModels();
  }
  CarPool& pool = *made;
  std::map<CarController*, int> index;
  // The size is read before the insertion, so cars are numbered 0, 1, 2 by their place in the
  // starting pool. Unlike pointers, these numbers can be compared between two runs.
  for (auto* car : pool.pool) index.emplace(car, static_cast<int>(index.size()));
  std::vector<int> order;
  // Every third car goes back, so after 30 picks ten were returned and 20 are still out; a car
  // built after the start is recorded as -1.
  for (int i = 0; i < 30; ++i) {
    CarController* car = pool.GetCar();
    order.push_back(index.count(car) ? index[car] : -1);
    if (i % 3 == 2) pool.RemoveCar(car);
  }
  return order;
}

TEST(CarPoolSeedTest, TheSameSeedGivesTheSamePicks) {
  EXPECT_EQ(PickOrder(11), PickOrder(11));
  // Without a different order for another seed, the check above would also pass for picks that
  // ignore the seed.
  EXPECT_NE(PickOrder(11), PickOrder(12));
}

}  // namespace
}  // namespace parklot
