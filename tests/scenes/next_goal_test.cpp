// The next goal on the HUD, in scenes built from small area files.

#include "presentation/goal_bar.h"

#include "economy/next_goal.h"
#include "platform/fixture.h"
#include "platform/render.h"
#include "presentation/ui_controller.h"
#include "scenes/area_data.h"
#include "scenes/area_fixture.h"
#include "scenes/boot_scene.h"
#include "state/game_manager.h"
#include "state/preference_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>

namespace parklot::area {
namespace {

namespace keys = preference_keys;

// One case of the tests below: how its area and save differ from a fresh minimal area, then the
// goal and the progress text the bar should show for it. Load uses only change and bought; kind,
// price and progress are for the test to compare.
struct Lot {
  const char* what;
  std::function<void(nlohmann::json&)> change;  // on the minimal area: slots 901 (50, shown), 902 (80,
                                                // revealed by 901), gate (500, revealed by 902)
  std::vector<int> bought;
  NextGoal::Kind kind;
  float price;
  const char* progress;
};

class NextGoalTest : public ::testing::Test {
 protected:
  // Writes the area file and the save first and loads the scene last, so the scene starts with the
  // purchases already in place. A null change leaves the minimal area as it is.
  void Load(const Lot& lot) {
    nlohmann::json area = testing::MinimalArea();
    if (lot.change) lot.change(area);
    const LoadedFolder loaded = LoadAreaFolder(folder.Write("area1.json", area).parent_path());
    // A failed assertion here leaves only Load, not the test that called it. On a first load bar
    // is then still null, and the caller's own check of bar stops the test.
    ASSERT_TRUE(loaded.problems.empty()) << Describe(loaded.problems.front());
    // Only the purchase flag is set: no money is taken and no tap happens, so the scene has to
    // work out what is revealed from the save.
    for (int id : lot.bought) f.host->preferences().SetInt(keys::SlotPurchased(id), 1);
    f.host->preferences().SetInt(keys::TutorialCompleted, 1);
    f.host->preferences().SetInt(keys::PurchaseTutorialCompleted, 1);
    RegisterScenes(*f.host, loaded.areas);
    f.host->LoadSceneNow(1);
    f.Run(0.5);
    // Looked up again on every load, because the bar belongs to the scene just loaded and a
    // pointer from an earlier one must not be kept.
    bar = f.scene().FindFirst<GoalBar>();
  }

  testing::TempFolder folder;
  testing::HostFixture f;
  GoalBar* bar = nullptr;
};

TEST_F(NextGoalTest, TheCheapestThingShownAndNotBoughtIsTheGoal) {
  // The progress text counts slots alone: the added bay leaves it at 0 / 2, and with both slots
  // bought it reads 2 / 2 while the gate is still to buy. Price decides only among things in view,
  // so slot 902 at 10 loses to 901 at 50 while it is hidden.
  const Lot lots[] = {
      {"a fresh lot", nullptr, {}, NextGoal::Kind::Slot, 50, "0 / 2 slots"},
      {"a cheaper slot not revealed yet", [](nlohmann::json& a) { a["slots"][1]["price"] = 10; }, {}, NextGoal::Kind::Slot,
       50, "0 / 2 slots"},
      {"the first slot bought reveals the next", nullptr, {901}, NextGoal::Kind::Slot, 80, "1 / 2 slots"},
      {"a cheaper bay in view",
       [](nlohmann::json& a) {
         // Not hidden on awake, so this bay competes from the start and its 30 beats the 50 of
         // slot 901.
         a["bays"].push_back({{"lineId", 1}, {"price", 30}, {"hideOnAwake", false}, {"position", {4, -2}}});
       },
       {}, NextGoal::Kind::Bay, 30, "0 / 2 slots"},
      {"only the gate left", nullptr, {901, 902}, NextGoal::Kind::Gate, 500, "2 / 2 slots"},
  };
  for (const Lot& lot : lots) {
    SCOPED_TRACE(lot.what);
    // All cases share one host and its preferences. Without this, slot 901 bought in the third
    // case would still count in the fourth, which expects 0 / 2.
    f.host->preferences().DeleteAll();
    Load(lot);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->txtProgress->text, lot.progress);
    ASSERT_TRUE(bar->goal());
    EXPECT_EQ(bar->goal().kind, lot.kind);
    EXPECT_EQ(bar->goal().price, lot.price);
    EXPECT_EQ(bar->txtGoal->text, "NEXT: " + GoalName(lot.kind));
    EXPECT_TRUE(bar->panel->activeSelf());
    EXPECT_TRUE(bar->marker->activeSelf());
  }
}

TEST_F(NextGoalTest, WithNothingLockedInViewTheBarAndTheMarkerGo) {
  // An area's data always leads to its gate; the gate goes out of view once it is bought.
  Load({"only the gate left", nullptr, {901, 902}, NextGoal::Kind::Gate, 500, "2 / 2 slots"});
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->goal());
  // The gate is hidden by hand and not bought, so being out of view is by itself enough to end the
  // goal.
  bar->goal().object->SetActive(false);
  bar->Refresh();
  EXPECT_FALSE(bar->goal());
  EXPECT_FALSE(bar->panel->activeSelf());
  EXPECT_FALSE(bar->marker->activeSelf());
  EXPECT_EQ(bar->txtProgress->text, "2 / 2 slots");
}

TEST_F(NextGoalTest, TheBarFillsWithTheMoneyAndMovesOnWithAPurchase) {
  Load({"a fresh lot", nullptr, {}, NextGoal::Kind::Slot, 50, ""});
  ASSERT_NE(bar, nullptr);
  GameManager* progress = GameManager::instance;
  progress->SetMoney(20);
  // 20 of 50 is 0.4. No frame runs after SetMoney, so the fill has to follow the money at once.
  EXPECT_FLOAT_EQ(bar->fill->fillAmount, 0.4f);
  progress->SetMoney(75);
  // 75 of 50 would be 1.5; the fill stops at 1.
  EXPECT_FLOAT_EQ(bar->fill->fillAmount, 1);
  EXPECT_EQ(bar->txtPrice->text, "50");

  // The tap pays 50 of the 75, and the 25 left over counts towards the next goal at 80.
  f.Tap(*bar->goal().object);
  f.Run(0.5);
  EXPECT_EQ(bar->goal().price, 80) << "the slot the purchase revealed";
  EXPECT_FLOAT_EQ(bar->fill->fillAmount, 25.0f / 80);
  EXPECT_EQ(bar->txtProgress->text, "1 / 2 slots");
}

TEST_F(NextGoalTest, TappingTheGoalPansTheCameraOnlyWhenTheGoalIsOffScreen) {
  Load({"a fresh lot", nullptr, {}, NextGoal::Kind::Slot, 50, ""});
  ASSERT_NE(bar, nullptr);
  Camera* camera = Camera::Main(f.scene());
  const glm::vec3 home = camera->gameObject().position();
  EXPECT_FALSE(bar->FocusGoal()) << "the goal is in view";
  // Time for a pan to show itself, had the refused call started one after all.
  f.Run(0.5);
  EXPECT_EQ(camera->gameObject().position(), home);

  // Far enough along x to put the goal off screen; the assertion on its viewport x confirms this
  // before the tap is tried.
  camera->gameObject().SetPosition(home + glm::vec3(60, 0, 0));
  const auto aspect = static_cast<float>(f.host->viewport().width) / static_cast<float>(f.host->viewport().height);
  const glm::vec3 goal = bar->goal().object->position();
  ASSERT_LT(camera->WorldToViewportPoint(goal, aspect).x, 0) << "the goal is off to the left";
  EXPECT_TRUE(bar->button->Click());
  // Slightly longer than the pan, so the camera has arrived when it is measured. Viewport
  // coordinates run from 0 to 1, which makes 0.5 the middle.
  f.Run(GoalBar::kPanSeconds + 0.1);
  const glm::vec3 seen = camera->WorldToViewportPoint(goal, aspect);
  EXPECT_NEAR(seen.x, 0.5f, 0.02f);
  EXPECT_NEAR(seen.y, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(camera->gameObject().position().y, home.y) << "a slide over the ground, not a climb";
}

// The marker is placed again only when what it stands on changed: after each kind of change it
// is where a fresh projection puts it, to the bit.
TEST_F(NextGoalTest, TheMarkerFollowsEveryChangeItIsPlacedFrom) {
  Load({"a fresh lot", nullptr, {}, NextGoal::Kind::Slot, 50, ""});
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->goal());
  Camera* camera = Camera::Main(f.scene());
  GameObject& eye = camera->gameObject();
  UIController* hud = UIController::instance;
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->canvas, nullptr);
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The changes add up: none is undone, so each starts from the state the one before left. The
  // last moves the marker itself while everything it is placed from stays put, so comparing those
  // inputs alone would not bring it back.
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"the camera slides", [&] { eye.SetPosition(eye.position() + glm::vec3(1.5f, 0, -0.5f)); }},
      {"the camera turns", [&] { eye.SetRotation(eye.rotation() * glm::angleAxis(glm::radians(4.0f), glm::vec3(0, 1, 0))); }},
      {"the camera zooms", [&] {
         // Both sizes shrink, so the zoom takes effect whether the camera is in perspective or
         // orthographic.
         camera->fieldOfView *= 0.8f;
         camera->orthographicSize *= 0.8f;
       }},
      {"the window widens", [&] { f.host->viewport().width += 180; }},
      {"the window grows", [&] { f.host->viewport() = {720, 1280}; }},
      {"the window turns sideways", [&] { f.host->viewport() = {1280, 720}; }},
      {"the HUD layer is resized", [&] { hud->canvas->size = {1200, 1920}; }},
      {"the HUD layer's pivot moves", [&] { hud->canvas->pivot = {0.5f, 0.25f}; }},
      {"the goal moves", [&] { bar->goal().object->SetPosition(bar->goal().object->position() + glm::vec3(0, 0, 2)); }},
      {"something else moves the marker", [&] { bar->marker->SetLocalPosition({7, 7, 0}); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    // A single frame: the marker has to be right in the very next one, not catch up later.
    f.Frame();
    ASSERT_TRUE(bar->marker->activeSelf());
    const glm::vec3 fresh(hud->WorldToCanvasPosition(bar->goal().object->position() + glm::vec3(0, GoalBar::kMarkerHeight, 0)), 0);
    const glm::vec3 placed = bar->marker->localPosition();
    EXPECT_EQ(std::memcmp(&placed, &fresh, sizeof(fresh)), 0) << placed.x << " " << placed.y << " against " << fresh.x << " " << fresh.y;
  }
}

}  // namespace
}  // namespace parklot::area
