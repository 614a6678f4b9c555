#include "platform/fixture.h"

#include "parking/parking_place.h"
#include "parking/side.h"
#include "platform/ui.h"
#include "scenes/area_data.h"
#include "scenes/lot_wiring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace parklot {
namespace {

using testing::HostFixture;

TEST(SideTest, NamesAndValues) {
  EXPECT_EQ(SideName(Side::LEFT), "LEFT");
  EXPECT_EQ(SideName(Side::RIGHT), "RIGHT");
  EXPECT_EQ(SideName(Side::none), "none");
  EXPECT_EQ(static_cast<int>(Side::LEFT), 0);
  EXPECT_EQ(static_cast<int>(Side::RIGHT), 1);
  EXPECT_EQ(static_cast<int>(Side::none), 2);
}

// A slot holding one place, built and wired as an area's place with its ground image.
class ParkingPlaceTest : public ::testing::Test {
 protected:
  ParkingPlaceTest() : slot(f.scene().CreateObject("slot")), placeObject(MakePlace(f.scene(), slot)) {
    place = placeObject.GetComponent<ParkingPlace>();
    ParkingPlace::OnPlaceSelected.Join(this, [this](ParkingPlace* p) { selected.push_back(p); });
    f.Frame(kDt);  // the first frame, after which the place takes taps
  }

  static GameObject& MakePlace(Scene& scene, GameObject& slot) {
    area::PlaceData data;
    data.name = "3";
    data.placeId = 2;
    return area::MakePlace(scene, data, &slot);
  }

  glm::vec4 colour() const { return place->groundAlertImg->colour; }
  void Run(double seconds) { f.Run(seconds, kDt); }

  static constexpr float kDt = 0.01f;
  HostFixture f;
  GameObject& slot;
  GameObject& placeObject;
  ParkingPlace* place = nullptr;
  std::vector<ParkingPlace*> selected;
};

TEST_F(ParkingPlaceTest, StartsFreeAndKnowsItsRow) {
  EXPECT_TRUE(place->IsAvailable);
  EXPECT_EQ(place->GetPlaceId(), 2);
  place->SetAvailable(false);
  EXPECT_FALSE(place->IsAvailable);
  place->SetAvailable(true);
  EXPECT_TRUE(place->IsAvailable);
}

TEST_F(ParkingPlaceTest, OnlyATapOnAFreeShownPlaceIsAnnounced) {
  struct Case {
    const char* name;
    bool available;
    bool placeShown;
    bool slotShown;
    bool announced;
  };
  const Case cases[] = {
      {"free", true, true, true, true},
      {"reserved", false, true, true, false},
      {"hidden itself", true, false, true, false},
      {"inside a slot not bought yet", true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    selected.clear();
    place->SetAvailable(c.available);
    placeObject.SetActive(c.placeShown);
    slot.SetActive(c.slotShown);
    const glm::vec4 before = colour();
    f.Tap(placeObject);
    EXPECT_EQ(selected, c.announced ? std::vector<ParkingPlace*>{place} : std::vector<ParkingPlace*>{});
    // The place itself never flashes on a tap: that is the verdict's business.
    EXPECT_FALSE(f.host->tweens().IsTweening(place->groundAlertImg));
    EXPECT_EQ(colour(), before);
  }
}

TEST_F(ParkingPlaceTest, APlaceShownAgainTakesTapsAgain) {
  slot.SetActive(false);
  f.Tap(placeObject);
  EXPECT_TRUE(selected.empty());
  slot.SetActive(true);  // the slot is bought
  f.Frame(kDt);
  f.Tap(placeObject);
  EXPECT_EQ(selected, std::vector<ParkingPlace*>{place});
}

TEST_F(ParkingPlaceTest, ListenersHearTheTapInJoiningOrder) {
  std::vector<int> order;
  ParkingPlace::OnPlaceSelected.Join(&order, [&](ParkingPlace*) { order.push_back(1); });
  ParkingPlace::OnPlaceSelected.Join(&slot, [&](ParkingPlace*) { order.push_back(2); });
  f.Tap(placeObject);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(ParkingPlaceTest, GroundAlertFlashesInTheVerdictsColour) {
  struct Case {
    bool correct;
    glm::vec3 rgb;
  };
  const Case cases[] = {{true, {0, 1, 0}}, {false, {1, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.correct ? "green" : "red");
    place->groundAlertImg->colour = {0.3f, 0.3f, 0.3f, 1};
    place->AlertGround(c.correct);
    EXPECT_EQ(colour(), glm::vec4(c.rgb, 0));

    // Up to 0.8 over 0.1 s, out-sine: half way it is past the linear half.
    Run(0.05);
    EXPECT_NEAR(colour().a, 0.8f * std::sin(0.25f * 3.14159265f), 0.03f);
    Run(0.06);
    EXPECT_NEAR(colour().a, 0.8f, 0.03f);

    // Then down to 0 over 0.1 s, in-sine: some 0.04 s in it is still well above the
    // linear fade's 0.48.
    Run(0.04);
    EXPECT_GT(colour().a, 0.52f);
    EXPECT_LT(colour().a, 0.70f);
    Run(0.1);
    EXPECT_EQ(colour().a, 0.0f);
    EXPECT_EQ(glm::vec3(colour()), c.rgb);
    EXPECT_FALSE(f.host->tweens().IsTweening(place->groundAlertImg));
  }
}

TEST_F(ParkingPlaceTest, ASecondAlertWithinTheFlashStartsOverInItsOwnColour) {
  struct Case {
    const char* name;
    double gap;  // seconds into the first flash
  };
  const Case cases[] = {{"while rising", 0.05}, {"while fading", 0.15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    place->AlertGround(false);
    Run(c.gap);
    ASSERT_GT(colour().a, 0.1f);
    place->AlertGround(true);
    EXPECT_EQ(colour(), glm::vec4(0, 1, 0, 0));
    EXPECT_EQ(f.host->tweens().ActiveCount(), 1);

    // The first flash is gone, its second half included: the alpha climbs afresh to 0.8
    // and nothing turns it red.
    Run(0.11);
    EXPECT_NEAR(colour().a, 0.8f, 0.03f);
    EXPECT_EQ(glm::vec3(colour()), glm::vec3(0, 1, 0));
    EXPECT_EQ(f.host->tweens().ActiveCount(), 1);
    Run(0.15);
    EXPECT_EQ(colour(), glm::vec4(0, 1, 0, 0));
    EXPECT_FALSE(f.host->tweens().IsTweening(place->groundAlertImg));
  }
}

TEST_F(ParkingPlaceTest, AlertWithoutAGroundImageDoesNothing) {
  place->groundAlertImg = nullptr;
  place->AlertGround(true);
  Run(0.3);
  EXPECT_EQ(f.host->tweens().ActiveCount(), 0);
}

}  // namespace
}  // namespace parklot
