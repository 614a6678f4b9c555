// The bot player on the real area 1, in process: what it reads off cars and places, and what
// its taps do to the game.

#include "economy/income_boost_panel.h"
#include "economy/unlockable_slot.h"
#include "parking/car_controller.h"
#include "parking/car_standing_point.h"
#include "parking/game_controller.h"
#include "parking/parking_place.h"
#include "platform/fixture.h"
#include "platform/input.h"
#include "presentation/ui_controller.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "sim/bot_player.h"
#include "sim/headless_services.h"
#include "services/ads_manager.h"
#include "state/preference_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace parklot {
namespace {

namespace keys = preference_keys;

// The defaults describe a car that asks for nothing. A side of none or a row of -1 leaves that
// part of an order open, so the case "row 2" names a row only and is suited by a place on the
// right.
struct Demand {
  bool disabled = false;
  bool gas = false;
  bool electric = false;
  bool order = false;
  Side side = Side::none;
  int row = -1;
};

// The defaults are a plain place on the left in row 0, so a case that names only a row still has
// LEFT as its side.
struct Offer {
  bool disabled = false;
  bool gas = false;
  bool electric = false;
  Side side = Side::LEFT;
  int row = 0;
};

struct SuitCase {
  const char* name;
  Demand demand;
  Offer offer;
  bool suits;
};

// Each row builds one car and one place and compares the answer of PlaceSuits with the expected
// one. The rows with two demands fix their order: a disabled driver who also needs fuel is judged
// on the disabled place alone, so the pump is refused.
TEST(PlaceSuits, ReadsTheFirstDemandOfTheCarAgainstWhatThePlaceOffers) {
  const SuitCase cases[] = {
      {"no demand, plain place", {}, {}, true},
      {"no demand, disabled place: an offer never turns a car away", {}, {.disabled = true}, true},
      {"disabled driver, plain place", {.disabled = true}, {}, false},
      {"disabled driver, disabled place", {.disabled = true}, {.disabled = true}, true},
      {"fuel, pump", {.gas = true}, {.gas = true}, true},
      {"fuel, charger", {.gas = true}, {.electric = true}, false},
      {"charge, charger", {.electric = true}, {.electric = true}, true},
      {"charge, pump", {.electric = true}, {.gas = true}, false},
      {"disabled and fuel: only the first counts, pump", {.disabled = true, .gas = true}, {.gas = true}, false},
      {"disabled and fuel: only the first counts, disabled place", {.disabled = true, .gas = true}, {.disabled = true},
       true},
      {"left side, left place", {.order = true, .side = Side::LEFT}, {.side = Side::LEFT, .row = 3}, true},
      {"left side, right place", {.order = true, .side = Side::LEFT}, {.side = Side::RIGHT}, false},
      {"row 2, row 2", {.order = true, .row = 2}, {.side = Side::RIGHT, .row = 2}, true},
      {"row 2, row 1", {.order = true, .row = 2}, {.row = 1}, false},
      {"right row 1, right row 1", {.order = true, .side = Side::RIGHT, .row = 1}, {.side = Side::RIGHT, .row = 1}, true},
      {"right row 1, left row 1", {.order = true, .side = Side::RIGHT, .row = 1}, {.side = Side::LEFT, .row = 1}, false},
      {"right row 1, right row 0", {.order = true, .side = Side::RIGHT, .row = 1}, {.side = Side::RIGHT, .row = 0}, false},
      {"an order not shown asks for nothing", {.side = Side::RIGHT, .row = 4}, {.side = Side::LEFT, .row = 0}, true},
  };
  // One host serves the whole table. Every case adds its own car and place, and no frame runs in
  // between, so the fields keep the values set here until PlaceSuits reads them.
  testing::HostFixture f;
  for (const SuitCase& c : cases) {
    auto& car = f.scene().CreateObject("Car").AddComponent<CarController>();
    car.disabledPerson = c.demand.disabled;
    car.needGas = c.demand.gas;
    car.electricVehicle = c.demand.electric;
    // This flag switches the order on: the last case sets RIGHT and row 4 without it, and a left
    // place in row 0 still suits.
    car.showOrder = c.demand.order;
    car.sideOrder = c.demand.side;
    car.rowOrder = c.demand.row;
    auto& place = f.scene().CreateObject("Place").AddComponent<ParkingPlace>();
    place.ForDisabled = c.offer.disabled;
    place.ForGas = c.offer.gas;
    place.ForElectric = c.offer.electric;
    place.side = c.offer.side;
    // The place's id is what a row order is compared with: an order for row 2 takes id 2 and
    // refuses id 1.
    place.placeId = c.offer.row;
    EXPECT_EQ(PlaceSuits(car, place), c.suits) << c.name;
  }
}

// Area 1 as the game starts it on the fixture's store, and the bot playing it.
class BotOnArea1 : public ::testing::Test {
 protected:
  // Must run before Play, which uses the bot made here. Tests that need a certain save write it to
  // the store first, so that the boot scene is loaded on top of it. The services, the tap resolver
  // and the scenes are registered before that load.
  void Start(BotSettings settings = {}) {
    const area::LoadedFolder loaded = area::LoadAreaFolder(std::filesystem::path(PARKLOT_SOURCE_DIR) / "data" / "areas");
    // The message is only built when the check fails, so front() is not called on an empty list.
    ASSERT_TRUE(loaded.problems.empty()) << area::Describe(loaded.problems.front());
    services = ProvideHeadlessServices(*f.host);
    InstallTapResolver(*f.host);
    area::RegisterScenes(*f.host, loaded.areas);
    f.host->LoadSceneNow(area::kBootScene);
    // The seed is fixed so that the bot draws the same choices on each run of a test.
    bot.emplace(5, settings);
  }

  // Plays whole frames of real time; `each` runs after every frame.
  void Play(double seconds, const std::function<void()>& each = {}) {
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.1 s gives 6 frames and 1.5
    // s gives 90, even when the product falls slightly short of a whole number.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) {
      // The order matters: Act picks the taps from the state before the frame, the frame plays
      // them, and Observe sees what they did. The callback comes last, so it can read counts that
      // already include this frame.
      const FrameInput input = bot->Act(*f.host);
      f.Frame(1.0f / 60, input);
      bot->Observe(*f.host);
      if (each) each();
    }
  }

  Preferences& store() { return f.host->preferences(); }
  // Gives null both when no object has that name and when the object carries no slot, so tests
  // check the pointer before they use it.
  UnlockableSlot* Slot(int id) {
    GameObject* object = f.scene().FindObject("Slot " + std::to_string(id), true);
    return object ? object->GetComponent<UnlockableSlot>() : nullptr;
  }
  // What is shown is tested first because there is no kind to read while no advert is up.
  bool RewardedShown() const { return services.ads->shown() && services.ads->shown()->kind == AdKind::Rewarded; }

  // Members are destroyed in reverse order, so the bot and the services go before the host they
  // were set up on.
  testing::HostFixture f;
  HeadlessServices services;
  // Empty until Start builds it, because the settings differ from test to test.
  std::optional<BotPlayer> bot;
};

TEST_F(BotOnArea1, SelectsTheWaitingCarAndSendsItToAPlaceThatSuitsIt) {
  Start({.mistakeRate = 0});
  CarController* sent = nullptr;
  Play(8, [&] {
    const GameController* dispatcher = f.scene().FindFirst<GameController>();
    // Looked at after every frame, and only the first car that is both selected and moving is
    // kept. Later cars do not replace it, so the checks below speak of one car.
    if (!sent && dispatcher && dispatcher->selectedCar &&
        dispatcher->selectedCar->state == CarController::State::moving) {
      sent = dispatcher->selectedCar;
    }
  });
  ASSERT_NE(sent, nullptr) << "no car was sent within 8 s";
  ASSERT_NE(sent->parkedPlace, nullptr);
  EXPECT_TRUE(PlaceSuits(*sent, *sent->parkedPlace));
  EXPECT_FALSE(sent->parkedPlace->IsAvailable);
  const BotCounts& counts = bot->counts();
  EXPECT_GE(counts.carsSelected, 1);
  EXPECT_GE(counts.carsSent, 1);
  // The sum leaves no room for other taps. If the run ends between a selection and its send, 3
  // selected and 2 sent still make 5 taps.
  EXPECT_EQ(counts.taps, counts.carsSelected + counts.carsSent) << "one tap selects, one tap sends";
  EXPECT_EQ(counts.missedTaps, 0);
  EXPECT_EQ(counts.refusedRight, 0);
}

TEST_F(BotOnArea1, AtAMistakeRateOfOneItOnlyTapsPlacesThatTheCarRefuses) {
  // Demands only come after the purchase step of the tutorial, and more places bring more.
  store().SetInt(keys::TutorialCompleted, 1);
  store().SetInt(keys::PurchaseTutorialCompleted, 1);
  store().SetInt(keys::Level, 1);
  // Ten slots are marked as bought before the scene loads, so the lot opens with their places.
  for (int id = 101; id <= 110; ++id) store().SetInt(keys::SlotPurchased(id), 1);
  Start({.mistakeRate = 1});
  bool anyDriving = false;
  Play(90, [&] {
    for (const CarController* car : f.scene().FindAll<CarController>(false)) {
      // Gathered over all frames, since a car that drove for a moment would be missed by one look
      // at the end.
      anyDriving = anyDriving || car->state == CarController::State::moving || car->state == CarController::State::parked;
    }
  });
  const BotCounts& counts = bot->counts();
  // Without at least one wrong tap the zero checks below would pass on a bot that did nothing.
  EXPECT_GT(counts.wrongTaps, 0);
  EXPECT_EQ(counts.taps, counts.carsSelected + counts.wrongTaps + counts.missedTaps);
  EXPECT_EQ(counts.carsSent, 0);
  EXPECT_EQ(counts.acceptedWrong, 0);
  EXPECT_FALSE(anyDriving);
}

struct BuyCase {
  const char* name;
  int level;  // from 1 on every price sign also offers a free unlock for an advert
};

// GoogleTest finds this by its name and parameter type and uses it to print the case. Without it
// the struct would be shown as raw bytes.
void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }

// Joins the area 1 fixture with GetParam, so the same purchase is played once for each level.
class BotBuys : public BotOnArea1, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BotBuys, TheCheapestOfferItCanAffordWithItsMoney) {
  // Slot 101 is bought, so slot 102 (160) and bay 101 (200) are on offer; 200 buys either.
  store().SetInt(keys::SlotPurchased(101), 1);
  store().SetFloat(keys::Money, 200);
  store().SetInt(keys::Level, GetParam().level);
  Start();
  bool rewarded = false;
  // Watched on every frame because an advert could open and be closed again before the three
  // seconds are over.
  Play(3, [&] { rewarded = rewarded || RewardedShown(); });
  ASSERT_NE(Slot(102), nullptr);
  EXPECT_TRUE(Slot(102)->Purchased());
  auto* bay = f.scene().FindObject("Bay 101", true)->GetComponent<CarStandingPoint>();
  EXPECT_FALSE(bay->Purchased());
  // 200 less the 160 for slot 102 leaves 40. The fallback of -1 keeps a missing entry from passing
  // as a balance.
  EXPECT_FLOAT_EQ(store().GetFloat(keys::Money, -1), 40);
  EXPECT_EQ(bot->counts().purchases, 1);
  EXPECT_FALSE(rewarded) << "the tap landed on the free-unlock button";
}

// The case name becomes part of the test name, so it may hold only letters and digits, unlike the
// free text in SuitCase.
INSTANTIATE_TEST_SUITE_P(Levels, BotBuys, ::testing::Values(BuyCase{"FirstLevel", 0}, BuyCase{"WithFreeUnlocks", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BotOnArea1, ClosesAnAdvertOnlyOnceItsCloseButtonShows) {
  Start();
  Play(1.5);  // the ad layer is ready after a second
  ASSERT_TRUE(services.ads->ready());
  ASSERT_NE(AdsManager::instance, nullptr);
  AdsManager::instance->ShowInterstitial();
  ASSERT_TRUE(services.ads->shown()) << "no interstitial to close";
  // The delay is read from the ad layer's own defaults, so the test follows a change there. Play
  // stops 0.1 s, or six frames, short of it.
  Play(LocalAdLayer::Timing{}.interstitialCloseAfter - 0.1);
  EXPECT_TRUE(services.ads->shown()) << "closed before its close button showed";
  EXPECT_EQ(f.host->time().timeScale, 0);
  // About 0.1 s of this passes before the button shows, which leaves the bot some 1.4 s to react
  // and tap.
  Play(1.5);
  EXPECT_FALSE(services.ads->shown());
  EXPECT_EQ(bot->counts().advertsClosed, 1);
  EXPECT_EQ(f.host->time().timeScale, 1);
}

TEST_F(BotOnArea1, TapsLaterOnTheIncomeBoostPopUpOnceItIsThere) {
  Start();
  Play(1.5);
  ASSERT_NE(UIController::instance, nullptr);
  UIController::instance->ShowIncomeBoostPanel();
  IncomeBoostPanel* panel = f.scene().FindFirst<IncomeBoostPanel>();
  ASSERT_NE(panel, nullptr);
  Play(3);
  EXPECT_TRUE(panel->gameObject().activeSelf()) << "LATER has not grown in yet";
  EXPECT_EQ(f.host->time().timeScale, 0);
  // Together with the first wait this gives the bot six seconds from the opening of the panel.
  // Frames keep coming while the time scale is 0, so the bot can still act.
  Play(3);
  EXPECT_FALSE(panel->gameObject().activeSelf());
  EXPECT_EQ(bot->counts().popUpsClosed, 1);
  EXPECT_EQ(f.host->time().timeScale, 1);
  EXPECT_FALSE(services.ads->shown()) << "the bot asked for the boost's advert";
}

TEST_F(BotOnArea1, TapsNothingWhileTheScreenIsCoveredForAChangeOfArea) {
  Start();
  Play(0.1);
  ASSERT_NE(UIController::instance, nullptr);
  UIController::instance->TransitionIn(5);
  Play(4);
  // The count runs from Start, so zero also covers the six frames before the cover.
  EXPECT_EQ(bot->counts().taps, 0);
}

TEST(BotSettingsFromText, ReactionTimesAndAdvertHabits) {
  // The two numbers are compared only when the text is read. In refused rows they are fillers, and
  // the old settings are expected instead.
  struct Case {
    const char* text;
    bool read;
    float min;
    float max;
  };
  const Case cases[] = {
      {"1.0:2.5", true, 1.0f, 2.5f}, {"0:0", true, 0, 0},      {"2:2", true, 2, 2},
      {"2.5:1", false, 0, 0},        {"-1:2", false, 0, 0},    {"1", false, 0, 0},
      {"1:", false, 0, 0},           {":2", false, 0, 0},      {"1:2:3", false, 0, 0},
      {"1 :2", false, 0, 0},         {"nan:1", false, 0, 0},   {"1:inf", false, 0, 0},
  };
  for (const Case& c : cases) {
    BotSettings settings;
    // A refused text must leave both bounds untouched, not just the bad one: "2.5:1" holds two
    // valid numbers in the wrong order and changes neither.
    const BotSettings before = settings;
    EXPECT_EQ(ReadReaction(c.text, settings), c.read) << c.text;
    EXPECT_EQ(settings.reactionMin, c.read ? c.min : before.reactionMin) << c.text;
    EXPECT_EQ(settings.reactionMax, c.read ? c.max : before.reactionMax) << c.text;
  }
  EXPECT_EQ(AdvertHabitNamed("never"), AdvertHabit::never);
  EXPECT_EQ(AdvertHabitNamed("offered"), AdvertHabit::offered);
  EXPECT_EQ(AdvertHabitNamed("always"), AdvertHabit::always);
  // Names are matched with their case, and an unknown one gives no habit rather than a default.
  EXPECT_FALSE(AdvertHabitNamed("Always"));
  EXPECT_FALSE(AdvertHabitNamed(""));
}

}  // namespace
}  // namespace parklot
