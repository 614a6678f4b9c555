// Area 1 played headless through screen taps, as the front end delivers them: the picking
// of the platform and the wiring of the scene together.

#include "economy/unlockable_slot.h"
#include "parking/car_controller.h"
#include "parking/game_controller.h"
#include "parking/parking_place.h"
#include "platform/fixture.h"
#include "platform/input.h"
#include "platform/render.h"
#include "presentation/settings_bar.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "presentation/car_canvas.h"
#include "state/game_manager.h"

#include <gtest/gtest.h>

namespace parklot::area {
namespace {

class AreaPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test runs on
    // unfilled data.
    const LoadedFolder loaded = LoadAreaFolder(std::filesystem::path(PARKLOT_SOURCE_DIR) / "data" / "areas");
    ASSERT_TRUE(loaded.problems.empty()) << Describe(loaded.problems.front());
    data = loaded.areas.at(1);
    // ScreenOf works with the same 540 by 960; change both together.
    f.host->viewport() = {540, 960};
    InstallTapResolver(*f.host);
    RegisterScenes(*f.host, loaded.areas);
    f.host->LoadSceneNow(kBootScene);
    f.Run(3.0);  // the boot, and the first car's roll-in of 2 s
  }

  glm::vec2 ScreenOf(glm::vec3 world) {
    // Viewport coordinates run from 0 to 1 with y upwards, while screen y runs down: (0.5, 0.25)
    // becomes (270, 720).
    const glm::vec3 vp = Camera::Main(f.scene())->WorldToViewportPoint(world, 540.0f / 960.0f);
    return {vp.x * 540, (1 - vp.y) * 960};
  }

  // Plays a single frame with one tap in it, so the effects can be checked right after the call.
  void TapAt(glm::vec2 screen) {
    FrameInput input;
    input.taps.push_back({screen, nullptr});
    f.Frame(1.0f / 60, input);
  }

  // Gives the first idle car found, or null when none is idle; callers assert on the result before
  // they use it.
  CarController* WaitingCar() {
    for (CarController* car : f.scene().FindAll<CarController>(false)) {
      if (car->state == CarController::State::idle) return car;
    }
    return nullptr;
  }

  testing::HostFixture f;
  AreaData data;
};

TEST_F(AreaPlay, ACarTappedAndThenAFreePlaceDrivesThereAndParks) {
  // SetUp loads only the boot scene; index 1 shows that the boot has moved on to the area.
  ASSERT_EQ(f.scene().buildIndex(), 1);
  CarController* car = WaitingCar();
  ASSERT_NE(car, nullptr) << "a car waits on the open bay";
  TapAt(ScreenOf(car->gameObject().position() + glm::vec3(0, 1, 0)));
  auto* dispatcher = f.scene().FindFirst<GameController>();
  ASSERT_NE(dispatcher, nullptr);
  EXPECT_EQ(dispatcher->selectedCar, car);

  const PlaceData& first = data.places.at(0);
  ParkingPlace* place = f.scene().FindObject("Place " + first.name)->GetComponent<ParkingPlace>();
  // Area data is flat, with the world's z held in y. The place is taken in the very frame of the
  // tap, before the car gets there.
  TapAt(ScreenOf({first.position.x, 0.1f, first.position.y}));
  EXPECT_EQ(car->state, CarController::State::moving);
  EXPECT_FALSE(place->IsAvailable);

  f.Run(12.0);
  EXPECT_EQ(car->state, CarController::State::parked);
  const glm::vec3 at = car->gameObject().position();
  EXPECT_NEAR(at.x, first.parkTarget.x, 0.6f);
  EXPECT_NEAR(at.z, first.parkTarget.y, 0.6f);
}

TEST_F(AreaPlay, TheFirstSlotTappedWithEnoughMoneyIsBoughtAndRevealsItsChain) {
  const SlotData& first = data.slots.at(0);
  const SlotData& second = data.slots.at(1);
  // The true lets the search find inactive objects, as this slot still is.
  GameObject* next = f.scene().FindObject("Slot " + std::to_string(second.id), true);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->activeSelf()) << "the next slot waits for the chain";

  // The 5 left over at the end shows that the price was taken exactly once.
  GameManager::instance->SetMoney(first.price + 5);
  TapAt(ScreenOf({first.position.x, 0.2f, first.position.y}));
  auto* slot = f.scene().FindObject("Slot " + std::to_string(first.id))->GetComponent<UnlockableSlot>();
  EXPECT_TRUE(slot->Purchased());
  EXPECT_FLOAT_EQ(GameManager::instance->Money(), 5);
  EXPECT_TRUE(next->activeSelf());
}

// What the tutorial points at must stay readable: neither its caption nor its finger lies
// over the waiting car's price or over a row number painted in the lot.
TEST_F(AreaPlay, TheTutorialNeverCoversThePricesOrRowNumbersItPointsAt) {
  const UiPlacement hud = PlaceHud(HudLayer{}, f.host->viewport());
  // Brings world points into the HUD's units, in which the boxes of caption and finger are
  // measured.
  auto units_of = [&](glm::vec3 world) { return hud.ToUnits(ScreenOf(world)); };
  auto box_of = [](const GameObject& element) {
    const glm::vec2 half = element.GetComponent<UiRect>()->size * glm::vec2(element.lossyScale()) * 0.5f;
    const glm::vec2 at = HudPosition(element);
    return UiBox{at - half, at + half};
  };
  // A readable mark is about 30 units round; a box covers it when they meet at all.
  auto covers = [](const UiBox& box, glm::vec2 mark) {
    // Growing the box by 30 on each side lets the mark be tested as a point: along one axis, a box
    // from 100 to 200 becomes 70 to 230, so a mark at 225 counts as covered.
    return UiBox{box.min - glm::vec2(30), box.max + glm::vec2(30)}.Contains(mark);
  };
  GameObject* finger = f.scene().FindObject("Finger", true);
  GameObject* caption = f.scene().FindObject("Caption", true);
  ASSERT_TRUE(finger && caption);
  CarController* car = WaitingCar();
  ASSERT_NE(car, nullptr);
  // The marks come by value, since the row numbers are added to them. A failed ASSERT leaves just
  // this lambda, so the later step still runs.
  auto check = [&](const char* step, std::vector<glm::vec2> marks) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(finger->activeInHierarchy() && caption->activeInHierarchy());
    for (const Label* label : f.scene().FindAll<Label>(false)) {
      if (label->gameObject().name() == "Row") marks.push_back(units_of(label->gameObject().position()));
    }
    // With too few marks the loop below would pass while checking little or nothing.
    ASSERT_GT(marks.size(), 2u);
    for (const glm::vec2 mark : marks) {
      EXPECT_FALSE(covers(box_of(*caption), mark)) << "caption over " << mark.x << ", " << mark.y;
      EXPECT_FALSE(covers(box_of(*finger), mark)) << "finger over " << mark.x << ", " << mark.y;
    }
  };

  f.Run(0.6);
  check("car step", {units_of(car->carCanvas->priceUI->position())});

  TapAt(ScreenOf(car->gameObject().position() + glm::vec3(0, 1, 0)));
  f.Run(0.8);
  // No price is passed here: after the tap only the row numbers are checked.
  check("place step", {});
}

TEST_F(AreaPlay, TheSettingsButtonOnTheHudOpensTheDropDown) {
  auto* settings = f.scene().FindFirst<SettingsBar>();
  ASSERT_NE(settings, nullptr);
  GameObject* button = f.scene().FindObject("Settings button");
  ASSERT_NE(button, nullptr);
  const glm::vec2 units = HudPosition(*button);
  const UiPlacement hud = PlaceHud(*f.scene().FindFirst<HudLayer>(), f.host->viewport());
  // HudPosition gives HUD units, while a tap needs screen coordinates; the placement comes from
  // the scene's own HudLayer.
  TapAt(hud.ToScreen(units));
  EXPECT_TRUE(settings->isOpen);
}

}  // namespace
}  // namespace parklot::area
