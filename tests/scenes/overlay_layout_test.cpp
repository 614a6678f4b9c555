// The overlays of the cars waiting at two neighbouring bays, one of them a VIP offer and the
// other with a long order, in area 1: they never cover each other or a price sign, never
// leave the window, in a phone's window and in others.

#include "parking/car_controller.h"
#include "platform/fixture.h"
#include "platform/input.h"
#include "platform/render.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "scenes/overlay_layout.h"
#include "state/preference_keys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace parklot::area {
namespace {

bool Overlap(const UiBox& a, const UiBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST(OverlayLayoutTest, TwoWaitingCarsAVipOfferAndThePriceSignsKeepApartInsideTheWindow) {
  testing::HostFixture f;
  const LoadedFolder loaded = LoadAreaFolder(std::filesystem::path(PARKLOT_SOURCE_DIR) / "data" / "areas");
  ASSERT_TRUE(loaded.problems.empty()) << Describe(loaded.problems.front());
  Preferences& store = f.host->preferences();
  namespace keys = preference_keys;
  store.SetInt(keys::Level, 1);
  store.SetInt(keys::TutorialCompleted, 1);
  store.SetInt(keys::PurchaseTutorialCompleted, 1);
  for (const BayData& bay : loaded.areas.at(1).bays) store.SetInt(keys::StandingPointPurchased(bay.lineId), 1);
  // The first slot's purchase reveals the second bay.
  store.SetInt(keys::SlotPurchased(loaded.areas.at(1).slots.front().id), 1);
  f.host->viewport() = {540, 960};
  InstallTapResolver(*f.host);
  RegisterScenes(*f.host, loaded.areas);
  f.host->LoadSceneNow(kBootScene);
  f.Run(6);

  std::vector<CarController*> waiting;
  for (CarController* car : f.scene().FindAll<CarController>(false)) {
    if (car->state == CarController::State::idle) waiting.push_back(car);
  }
  ASSERT_EQ(waiting.size(), 2u) << "a car at each bay";
  waiting[0]->isVip = true;
  waiting[0]->Initialize();
  waiting[1]->Reset();
  waiting[1]->showOrder = true;
  waiting[1]->sideOrder = Side::RIGHT;
  waiting[1]->rowOrder = 3;
  waiting[1]->Initialize();

  auto* layout = f.scene().FindFirst<OverlayLayout>();
  ASSERT_NE(layout, nullptr);
  GameObject& eye = Camera::Main(f.scene())->gameObject();
  struct Step {
    Viewport window;
    glm::vec3 eyeShift;  // the camera slides by this first
  };
  // The layout keeps what it measured while the camera and the window stay: each step changes
  // one of them, and the next must see it.
  for (const Step step : {Step{{540, 960}, {}}, Step{{1000, 700}, {}}, Step{{1920, 1080}, {}}, Step{{540, 1200}, {}},
                          Step{{540, 1200}, {1.5f, 0, 0}}, Step{{540, 1200}, {-3, 0, 1}}, Step{{540, 960}, {1.5f, 0, -1}}}) {
    const Viewport window = step.window;
    SCOPED_TRACE(::testing::Message() << window.width << "x" << window.height << ", the camera slid " << step.eyeShift.x
                                      << " " << step.eyeShift.z);
    f.host->viewport() = window;
    eye.SetPosition(eye.position() + step.eyeShift);
    for (int i = 0; i < 3; ++i) f.Frame();  // the layout runs every third frame
    const std::vector<UiBox> overlays = layout->OverlayBoxes();
    const std::vector<UiBox> signs = layout->SignBoxes();
    ASSERT_EQ(overlays.size(), 2u);
    EXPECT_FALSE(signs.empty()) << "the locked slots show their prices";
    // The pass may keep what it measured of the signs, but only while it is still true.
    const std::vector<UiBox>& used = layout->LastSignBoxes();
    ASSERT_EQ(used.size(), signs.size());
    EXPECT_EQ(std::memcmp(used.data(), signs.data(), signs.size() * sizeof(UiBox)), 0);
    EXPECT_FALSE(Overlap(overlays[0], overlays[1]));
    for (const UiBox& box : overlays) {
      EXPECT_GE(box.min.x, 0);
      EXPECT_GE(box.min.y, 0);
      EXPECT_LE(box.max.x, static_cast<float>(window.width));
      EXPECT_LE(box.max.y, static_cast<float>(window.height));
      for (const UiBox& sign : signs) EXPECT_FALSE(Overlap(box, sign));
    }
  }
}

}  // namespace
}  // namespace parklot::area
