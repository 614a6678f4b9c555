/*
 * Checks the shipped area data, then the scenes built from it, then how the boot scene picks an
 * area. Data is loaded from a folder into a map by area number, given to RegisterScenes, and a
 * scene is opened by that number and run for a while before its objects are compared with the
 * data. The tests of slot looks and booting write small areas to a temporary folder instead, so
 * they don't depend on what is shipped. Scenes have to be registered before they are loaded.
 */
#include "scenes/area_scene.h"

#include "parking/car_controller.h"
#include "parking/car_pool.h"
#include "parking/parking_place.h"
#include "platform/fixture.h"
#include "platform/navigation.h"
#include "platform/path_destination.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "presentation/look_at_camera.h"
#include "presentation/money_generator.h"
#include "scenes/area_data.h"
#include "scenes/area_fixture.h"
#include "scenes/boot_scene.h"
#include "scenes/drivable_ground.h"
#include "services/ads_manager.h"
#include "services/interstitial_trigger_controller.h"
#include "state/preference_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace parklot::area {
namespace {

// Built from the source folder given at compile time, so the tests find the data whatever
// directory they run in.
const std::filesystem::path kShipped = std::filesystem::path(PARKLOT_SOURCE_DIR) / "data" / "areas";

// Loaded on first use and kept until the program ends, so references into the map stay good across
// tests. Load problems are dropped here; AllLoadWithoutProblems loads the folder itself to see
// them.
const std::map<int, AreaData>& ShippedAreas() {
  static const LoadedFolder loaded = LoadAreaFolder(kShipped);
  return loaded.areas;
}

TEST(ShippedAreas, AllLoadWithoutProblems) {
  const LoadedFolder loaded = LoadAreaFolder(kShipped);
  std::string listing;
  for (const auto& p : loaded.problems) listing += Describe(p) + "\n";
  EXPECT_TRUE(loaded.problems.empty()) << listing;
  EXPECT_EQ(loaded.areas.count(1), 1u);
}

TEST(ShippedAreas, TheFirstAreaHasWhatAFirstAreaNeeds) {
  // Stops the test here, since at(1) below would throw if the area were absent.
  ASSERT_EQ(ShippedAreas().count(1), 1u);
  const AreaData& area = ShippedAreas().at(1);
  EXPECT_EQ(area.bays.size(), 2u);
  EXPECT_GE(area.places.size(), 2u) << "a few free places to start with";
  bool special = false, level = false;
  for (const auto& slot : area.slots) {
    special = special || slot.place.ForDisabled || slot.place.ForElectric || slot.place.ForGas;
    level = level || slot.addLevelOnPurchase > 0;
  }
  EXPECT_FALSE(special) << "the first area teaches sides and rows; special places come later";
  EXPECT_TRUE(level) << "a slot that raises the level";
  EXPECT_TRUE(area.gate.has_value());
  EXPECT_TRUE(area.tutorial.has_value());
}

TEST(ShippedAreas, EachSpecialKindOfPlaceArrivesInTheRunAndNeverAlone) {
  // A car that asks for a kind waits in vain while the only such place is taken, and holds its
  // bay up meanwhile; so an area has none of a kind or at least two.
  struct Kind {
    const char* name;
    // A pointer to the flag, so that one loop can count each of the three kinds.
    bool PlaceData::*offer;
    // 0 stands for not met yet. The map runs in ascending area numbers, so the first one stored is
    // the lowest.
    int firstArea = 0;
  };
  Kind kinds[] = {{"disabled", &PlaceData::ForDisabled}, {"electric", &PlaceData::ForElectric}, {"gas", &PlaceData::ForGas}};
  for (const auto& [number, area] : ShippedAreas()) {
    for (Kind& kind : kinds) {
      // Fixed places and purchasable slots count together: one of each makes two and passes, while
      // a lone slot fails.
      int count = 0;
      for (const auto& place : area.places) count += place.*kind.offer ? 1 : 0;
      for (const auto& slot : area.slots) count += slot.place.*kind.offer ? 1 : 0;
      EXPECT_NE(count, 1) << "area " << number << " has a single " << kind.name << " place";
      if (count > 0 && kind.firstArea == 0) kind.firstArea = number;
    }
  }
  // The counts above hold for whatever areas there are, but where a kind first arrives means
  // something only for the full run.
  if (ShippedAreas().size() < kAreaFiles) GTEST_SKIP() << "not all six areas are shipped";
  // Above 1 rules out both ends: 0 for a kind that was not met, 1 for one that is there from the
  // first area.
  for (const Kind& kind : kinds) EXPECT_GT(kind.firstArea, 1) << kind.name << " places never come, or come at once";
}

// Half the cross product of two edges. For (0, 0), (4, 0), (0, 3) it is 0.5 * |4 * 3 - 0 * 0| = 6,
// and the absolute value makes the winding irrelevant.
float TriangleArea(const Triangle& t) {
  return 0.5f * std::abs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y));
}

// The parameter is the area number, which is also the index its scene is loaded by.
class ShippedAreaScene : public ::testing::TestWithParam<int> {};

TEST_P(ShippedAreaScene, BuildsAndRunsHeadless) {
  const auto it = ShippedAreas().find(GetParam());
  if (it == ShippedAreas().end()) GTEST_SKIP() << "area " << GetParam() << " is not shipped";
  const AreaData& data = it->second;

  testing::HostFixture f;
  RegisterScenes(*f.host, ShippedAreas());
  f.host->LoadSceneNow(GetParam());
  f.Run(1.0);
  Scene& scene = f.scene();

  Camera* camera = Camera::Main(scene);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->gameObject().tag(), "MainCamera");
  EXPECT_FLOAT_EQ(camera->fieldOfView, data.camera.fieldOfView);

  auto* ground = scene.FindFirst<DrivableGround>();
  ASSERT_NE(ground, nullptr);
  float polygons = 0, triangles = 0;
  // Pieces may wind either way, so signs are dropped before summing; otherwise two pieces of
  // opposite winding would cancel. The tolerance below scales with the ground: 2000 square units
  // allow 0.2.
  for (const auto& piece : data.ground.drivable) polygons += std::abs(SignedArea(piece));
  for (const auto& t : ground->triangles()) triangles += TriangleArea(t);
  EXPECT_NEAR(triangles, polygons, polygons * 1e-4f) << "the triangles cover the drivable ground exactly";

  const auto places = scene.FindAll<ParkingPlace>();
  // Each slot brings one parking place of its own, on top of the fixed ones.
  EXPECT_EQ(places.size(), data.places.size() + data.slots.size());
  for (const auto& place : data.places) {
    GameObject* object = scene.FindObject("Place " + place.name, true);
    ASSERT_NE(object, nullptr) << place.name;
    auto* component = object->GetComponent<ParkingPlace>();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->placeId, place.placeId);
    EXPECT_EQ(component->side, place.side == PlaceSide::Left ? Side::LEFT : Side::RIGHT);
    ASSERT_NE(component->parkTarget, nullptr);
    const glm::vec3 target = component->parkTarget->position();
    EXPECT_NEAR(target.x, place.parkTarget.x, 1e-4f);
    // The data gives targets on the ground plane, so its y is the scene's z.
    EXPECT_NEAR(target.z, place.parkTarget.y, 1e-4f);
    ASSERT_NE(component->groundAlertImg, nullptr);
    EXPECT_FLOAT_EQ(component->groundAlertImg->colour.a, 0) << "the ground flash starts invisible";
    EXPECT_NE(object->GetComponent<BoxCollider>(), nullptr) << "places take taps";
  }
  for (const auto& slot : data.slots) {
    GameObject* object = scene.FindObject("Slot " + std::to_string(slot.id), true);
    ASSERT_NE(object, nullptr) << slot.id;
    auto* component = object->GetComponentInChildren<ParkingPlace>(true);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->ForDisabled, slot.place.ForDisabled);
    EXPECT_EQ(component->ForElectric, slot.place.ForElectric);
    EXPECT_EQ(component->ForGas, slot.place.ForGas);
    EXPECT_EQ(component->pathfindToExit, slot.place.pathfindToExit);
  }
  for (const auto& bay : data.bays) {
    EXPECT_NE(scene.FindObject("Bay " + std::to_string(bay.lineId), true), nullptr) << bay.lineId;
  }
  // Compares two yes-or-no answers, so a gate the data doesn't ask for fails as much as a missing
  // one.
  EXPECT_EQ(scene.FindObject("Next area gate", true) != nullptr, data.gate.has_value());
  for (const auto& exit : data.exits) {
    GameObject* object = scene.FindObject("Exit " + exit.name);
    ASSERT_NE(object, nullptr) << exit.name;
    // An exit with a road out faces down it, and cars leave lined up with it.
    EXPECT_EQ(object->GetComponent<ArriveAlong>() != nullptr, exit.heading.has_value()) << exit.name;
    if (exit.heading) {
      // The remainder folds the difference into -180 to 180, so headings of 359.995 and 0 count as
      // 0.005 apart and not as nearly a full turn.
      EXPECT_NEAR(std::remainder(HeadingOf(*object) - *exit.heading, 360.0f), 0, 0.01f) << exit.name;
    }
  }
  GameObject* ads = scene.FindObject("Ads manager");
  ASSERT_NE(ads, nullptr);
  EXPECT_NE(ads->GetComponent<AdsManager>(), nullptr);
  EXPECT_NE(ads->GetComponent<InterstitialTriggerController>(), nullptr) << "the ad pacing's trigger rides along";

  // A payment's coin turns its face to the camera.
  ASSERT_NE(MoneyGenerator::instance, nullptr);
  GameObject& pickUp = scene.Instantiate(MoneyGenerator::instance->SingleMoney);
  pickUp.SetPosition({3, 0, 5});
  // The pick-up has just been moved, so the coin needs a frame to turn towards the camera from its
  // new spot.
  f.Frame();
  GameObject* coin = pickUp.FindChild("Coin");
  ASSERT_NE(coin, nullptr);
  ASSERT_NE(coin->GetComponent<LookAtCamera>(), nullptr);
  const glm::vec3 toCamera = glm::normalize(camera->gameObject().position() - coin->position());
  // Both vectors have unit length, so the dot product is the cosine of the angle between them;
  // 0.999 allows about 2.5 degrees.
  EXPECT_GT(glm::dot(coin->forward(), toCamera), 0.999f);
  scene.Destroy(pickUp);

  // Every bay open from the start gets its car at once; the other cars wait in the pool.
  ASSERT_NE(CarPool::instance, nullptr);
  // The pool lists the cars out on the bays as well as the waiting ones: five templates with four
  // of each would make 20.
  EXPECT_EQ(CarPool::instance->pool.size(), data.carTemplates.size() * static_cast<std::size_t>(data.amountOfEach));
  std::vector<float> open_bays;
  for (const auto& bay : data.bays) {
    // Open means free of charge and not hidden at the start. Just x is kept, so a car that has
    // already rolled along its bay in z still matches.
    if (bay.price == 0 && !bay.hideOnAwake) open_bays.push_back(bay.position.x);
  }
  std::size_t rolling = 0;
  for (CarController* car : CarPool::instance->pool) {
    EXPECT_NE(car->gameObject().GetComponent<BoxCollider>(), nullptr) << "cars take taps";
    // An inactive car is one still waiting, so it is left out of the count and has no bay to
    // match.
    if (!car->gameObject().activeSelf()) continue;
    ++rolling;
    const float x = car->gameObject().position().x;
    EXPECT_TRUE(std::any_of(open_bays.begin(), open_bays.end(), [x](float bay) { return std::abs(bay - x) < 1e-3f; }))
        << "a car at x " << x << " is on no open bay";
  }
  EXPECT_EQ(rolling, open_bays.size());

  auto* hud = scene.FindFirst<HudLayer>();
  ASSERT_NE(hud, nullptr);
  GameObject* money = hud->gameObject().FindDescendant("Money text");
  ASSERT_NE(money, nullptr);
  EXPECT_NE(money->GetComponent<Label>(), nullptr);
  GameObject* fill = hud->gameObject().FindDescendant("Fill");
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->GetComponent<Image>()->fillMethod, FillMethod::Horizontal);
}

// Range leaves out its end, hence the + 1: six files give areas 1 to 6. Areas that aren't shipped
// skip themselves.
INSTANTIATE_TEST_SUITE_P(Areas, ShippedAreaScene, ::testing::Range(1, kAreaFiles + 1));

// Area 2's lanes run either side of an island and join over its end. Cars crossing from one
// lane to the other turn round its two corners: the lanes' mesh keeps the clearance round them
// rounded, not cut across, or those cars scrape the island's kerb.
TEST(ShippedAreas, LanesOverTheEndOfAreaTwosIslandKeepClearOfItsCorners) {
  if (ShippedAreas().count(2) == 0) GTEST_SKIP() << "area 2 is not shipped";
  testing::HostFixture f;
  RegisterScenes(*f.host, ShippedAreas());
  f.host->LoadSceneNow(2);
  f.Run(0.1);
  NavMesh* mesh = FindNavMesh(f.scene());
  ASSERT_NE(mesh, nullptr);
  // The island's two corners as x and z. Both ends of the paths below lie at z 10, short of its
  // end at z 15.5, so a path has to go up, across and back down.
  const std::vector<glm::vec2> corners{{-1.6f, 15.5f}, {1.6f, 15.5f}};
  // Crosses once each way, from x -4.4 to 4.4 and then back, since a path may hug the corners
  // differently by direction.
  for (const float side : {-1.0f, 1.0f}) {
    const NavPath path = mesh->CalculatePath({4.4f * side, 0, 10}, {-4.4f * side, 0, 10}, NavMesh::kAllAreas);
    // A partial path could stop before the corners and seem to keep clear of them.
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
      // Walks along each leg in hundredths, because the closest approach may lie between two path
      // corners. A leg of 20 units is looked at every 0.2.
      for (float t = 0; t <= 1; t += 0.01f) {
        const glm::vec3 p = glm::mix(path.corners[i - 1], path.corners[i], t);
        for (const glm::vec2& corner : corners) nearest = std::min(nearest, glm::distance(glm::vec2(p.x, p.z), corner));
      }
    }
    EXPECT_GE(nearest, 1.0f) << "from the lane at x " << 4.4f * side;
  }
}

TEST(SlotLooks, PricedSlotsShowTheirPriceAndFreeOnesTheirStall) {
  nlohmann::json json = testing::MinimalArea();
  // Makes the second slot, 902, free and leaves the first, 901, at its price, so one scene holds
  // both looks.
  json["slots"][1]["price"] = 0;
  testing::TempFolder folder;
  const Loaded loaded = LoadArea(folder.Write("area1.json", json));
  ASSERT_TRUE(loaded.area);
  testing::HostFixture f;
  {
    // The batch is closed by the inner brace, before the lookups below begin.
    Scene::BuildBatch batch(f.scene());
    BuildAreaScene(f.scene(), *loaded.area);
  }
  GameObject* priced = f.scene().FindObject("Slot 901", true);
  GameObject* free = f.scene().FindObject("Slot 902", true);
  ASSERT_TRUE(priced && free);
  EXPECT_TRUE(priced->FindChild("Price area")->activeSelf());
  EXPECT_FALSE(priced->FindChild("Park area")->activeSelf());
  EXPECT_FALSE(free->FindChild("Price area")->activeSelf());
  EXPECT_TRUE(free->FindChild("Park area")->activeSelf());
  // Slot 901's place offers gas only: its gas marker shows, locked or not; the others wait
  // hidden.
  EXPECT_TRUE(priced->FindChild("Gas marker")->activeSelf());
  EXPECT_FALSE(priced->FindChild("Disabled marker")->activeSelf());
  EXPECT_FALSE(priced->FindChild("Electric marker")->activeSelf());
  // The row's text is there although the park area around it is still hidden.
  EXPECT_EQ(priced->FindChild("Park area")->FindChild("Row")->GetComponent<Label>()->text, "1");
}

// Offers two small areas, numbered 1 and 2, to the boot scene. A stored value that leads to
// another number therefore has no scene to open.
class BootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("area1.json", testing::MinimalArea());
    nlohmann::json second = testing::MinimalArea();
    second["name"] = "Second";
    // The second area starts as a copy of the first, so its slots get ids of their own. The chain
    // and the tutorial name slots by id and have to change with them.
    second["slots"][0]["id"] = 801;
    second["slots"][1]["id"] = 802;
    second["slots"][0]["chain"] = {"slot:802"};
    second["tutorial"]["slot"] = 801;
    folder.Write("area2.json", second);
    const LoadedFolder loaded = LoadAreaFolder(folder.path());
    // The message is put together just when the check fails, so front() isn't called on an empty
    // list.
    ASSERT_TRUE(loaded.problems.empty()) << Describe(loaded.problems.front());
    RegisterScenes(*f.host, loaded.areas);
  }

  // Stores the area first, because the boot scene reads it once loaded, then runs on so that it
  // can hand over. The result is the index of the scene open at the end; calling it again boots
  // afresh.
  int Booted(int stored_area) {
    f.host->preferences().SetInt(preference_keys::Area, stored_area);
    f.host->LoadSceneNow(kBootScene);
    f.Run(0.1);
    return f.scene().buildIndex();
  }

  testing::TempFolder folder;
  testing::HostFixture f;
};

TEST_F(BootTest, OpensTheStoredArea) {
  // The stored number counts from 0 and scenes from 1, so 0 opens scene 1 and 1 opens scene 2.
  EXPECT_EQ(Booted(0), 1);
  EXPECT_EQ(Booted(1), 2);
}

TEST_F(BootTest, AStoredAreaWithoutDataOpensTheFirstAndSaysWhy) {
  // Empties the log, so that the lines taken below come from this boot and not from the setup.
  log::TakeLines();
  EXPECT_EQ(Booted(4), 1);
  const auto lines = log::TakeLines();
  const bool said = std::any_of(lines.begin(), lines.end(), [](const LogLine& line) {
    return line.level == LogLevel::Error && line.text.find("stored area 4 has no scene") != std::string::npos;
  });
  EXPECT_TRUE(said);
  // A negative number falls back to the first area as well.
  EXPECT_EQ(Booted(-3), 1);
}

}  // namespace
}  // namespace parklot::area
