// The motion check's counts: one overlap or one stretch off the ground is one incident for as
// long as it lasts, however its depth wobbles about the tolerance, and a new one after the
// cars were apart (or the car back on the ground) counts again.

#include "scenes/motion_check.h"

#include "parking/car_controller.h"
#include "parking/car_pool.h"
#include "platform/fixture.h"
#include "platform/footprint.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace parklot::area {
namespace {

const std::filesystem::path kShipped = std::filesystem::path(PARKLOT_SOURCE_DIR) / "data" / "areas";

TEST(MotionCheckCounts, AnIncidentLastsUntilTheCarsAreApartOrBackOnTheGround) {
  const LoadedFolder loaded = LoadAreaFolder(kShipped);
  ASSERT_EQ(loaded.areas.count(1), 1u);
  testing::HostFixture f;
  RegisterScenes(*f.host, loaded.areas);
  f.host->LoadSceneNow(1);
  f.Run(0.1);
  ASSERT_NE(CarPool::instance, nullptr);
  // Two cars of the pool, and every other one out of the way.
  std::vector<GameObject*> cars;
  for (CarController* car : CarPool::instance->pool) {
    car->gameObject().SetActive(cars.size() < 2);
    if (cars.size() < 2) cars.push_back(&car->gameObject());
  }
  ASSERT_EQ(cars.size(), 2u);
  const float half0 = cars[0]->GetComponent<Footprint>()->half.x;
  const float half1 = cars[1]->GetComponent<Footprint>()->half.x;
  cars[0]->SetPosition({0, 0, 10});
  cars[0]->SetRotation(glm::quat(1, 0, 0, 0));
  cars[1]->SetRotation(glm::quat(1, 0, 0, 0));

  MotionCheck check;
  // Side by side, the second car this far into the first: apart, in, a wobble just over and
  // just under the tolerance, apart, in again.
  const float tolerance = MotionFigures::kTolerance;
  for (const float into : {-1.0f, 0.3f, tolerance * 0.5f, tolerance * 2, tolerance * 0.5f, -1.0f, 0.3f}) {
    cars[1]->SetPosition({half0 + half1 - into, 0, 10});
    check.Frame(f.scene(), 0);
  }
  EXPECT_EQ(check.figures().overlaps, 2);
  EXPECT_NEAR(check.figures().overlap, 0.3f, 1e-3f);

  // Over the side kerb of the lot (x = 9) and back, twice.
  cars[1]->SetPosition({-5, 0, 10});
  for (const float over : {-0.5f, 0.4f, tolerance * 0.5f, 0.4f, -0.5f, 0.2f}) {
    cars[0]->SetPosition({9 - half0 + over, 0, 10});
    check.Frame(f.scene(), 0);
  }
  EXPECT_EQ(check.figures().offGrounds, 2);
  EXPECT_NEAR(check.figures().offGround, 0.4f, 1e-3f);
  EXPECT_EQ(check.figures().overlaps, 2) << "apart all along";
}

}  // namespace
}  // namespace parklot::area
