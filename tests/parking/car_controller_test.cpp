/*
 * Follows a pooled car through its visit: priced by Initialize, waiting after SetIdle, driving
 * after Move, then parked, and completed when it pays and backs out or gives up waiting. Some
 * tests put a car down by hand and make these calls themselves, in that order and with parkedPlace
 * set before Move; others let the dispatcher bring one to a bay and tap it. Level, area, tuning
 * and boost live outside the car, so tables set them for each row before the car is priced. Timed
 * checks step the lot's clock and allow about a frame of slack.
 */
#include "economy/income_boost_button.h"
#include "parking/lot_fixture.h"
#include "platform/turning_path.h"
#include "state/money_rounding.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace parklot {
namespace {

using testing::Lot;
using testing::PlaceSpec;
using testing::Progress;
using State = CarController::State;

// A car from the pool put down by hand, ready to be priced, waited and sent.
CarController& Car(Lot& lot, glm::vec3 at = {0, 0, 0}) {
  CarController& car = lot.TakeCar();
  // A car goes back to the pool where its last drive ended, so position and rotation are both set
  // again here.
  car.gameObject().SetPosition(at);
  car.gameObject().SetRotation(glm::quat(1, 0, 0, 0));
  return car;
}

// Priced and waiting at its spot, past its first frame so that it takes taps.
CarController& WaitingCar(Lot& lot, glm::vec3 at = {0, 0, 0}) {
  CarController& car = Car(lot, at);
  car.Initialize();
  car.SetIdle();
  lot.Frame();
  return car;
}

// Sends the car to the place the way the dispatcher does.
void Send(CarController& car, ParkingPlace& place, GameObject* exit = nullptr) {
  // Move heads for the parkTarget of parkedPlace, so the place has to be set first. The dispatcher
  // is bypassed, so the place is also marked taken by hand; the car frees it again when it leaves.
  car.PathfindToExit(place.pathfindToExit, exit);
  car.parkedPlace = &place;
  place.SetAvailable(false);
  car.Move();
}

// The manager is switched first and the event raised second, so a car that reprices on the event
// already finds the boost active. A car initialized later needs no event, as it reads the boost
// while being priced.
void StartBoost(Lot& lot) {
  lot.manager->ActivateIncomeBoost();
  IncomeBoostButton::OnBoostStarted.Raise();
}

// Removing the stored start time ends the boost without waiting for it to run out. It comes before
// the event so that listeners find the boost already over.
void EndBoost(Lot& lot) {
  lot.f.host->preferences().DeleteKey(preference_keys::IncomeBoostStartTime);
  IncomeBoostButton::OnBoostEnded.Raise();
}

// True only if all four wheels have a running tween; false therefore means that at least one
// stands still.
bool Spinning(Lot& lot, const CarController& car) {
  const TweenEngine& tweens = lot.f.host->tweens();
  return tweens.IsTweening(car.frontLeft) && tweens.IsTweening(car.frontRight) && tweens.IsTweening(car.rearLeft) &&
         tweens.IsTweening(car.rearRight);
}

// The members pass the fixture's lot to the free functions of the same name. The parklot:: prefix
// is needed, because inside the class the plain name finds the member and hides the function.
// Table tests with a Lot of their own call the free functions directly.
class CarTest : public ::testing::Test {
 protected:
  CarController& Car(glm::vec3 at = {0, 0, 0}) { return parklot::Car(lot, at); }
  CarController& WaitingCar(glm::vec3 at = {0, 0, 0}) { return parklot::WaitingCar(lot, at); }
  void StartBoost() { parklot::StartBoost(lot); }
  void EndBoost() { parklot::EndBoost(lot); }
  bool Spinning(const CarController& car) { return parklot::Spinning(lot, car); }

  Lot lot;
};

TEST_F(CarTest, ResetClearsTheDemandsOnly) {
  lot.Start();
  CarController& car = Car();
  CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
  // Each field gets a value other than its cleared one first, so the checks can tell what Reset
  // touched. The VIP flag, the bay and the line id survive it, so code that reuses a car has to
  // set those itself.
  car.disabledPerson = car.electricVehicle = car.needGas = car.showOrder = true;
  car.sideOrder = Side::RIGHT;
  car.rowOrder = 2;
  car.bonus = 7;
  car.isVip = true;
  car.standingPoint = &bay;
  car.SetLineId(5);
  car.Reset();
  EXPECT_FALSE(car.disabledPerson || car.electricVehicle || car.needGas || car.showOrder);
  EXPECT_EQ(car.sideOrder, Side::none);
  EXPECT_EQ(car.rowOrder, -1);
  EXPECT_EQ(car.bonus, 0);
  EXPECT_TRUE(car.isVip);
  EXPECT_EQ(car.standingPoint, &bay);
  EXPECT_EQ(car.GetLineId(), 5);
}

TEST_F(CarTest, PriceFollowsAreaDemandsVipBoostAndTutorial) {
  // Parts of the price are rounded before they are added, with halves going to the even neighbour.
  // 25 in the first area gains a tenth, 2.5, rounded to 2, giving 27. 50 gains 5, giving 55; a
  // half boost of that is 27.5, rounded to 28, giving 83.
  struct Case {
    const char* name;
    float parkPrice;
    int area;
    int level;
    bool tutorialDone;
    bool boost;
    int boostPercent;
    bool vip;
    bool disabled, electric, gas;
    bool order;
    Side side;
    int row;
    // The full price with the boost in it: the second row is 100 before the boost plus a bonus of
    // 100, giving 200.
    float price;
    // The boost's share alone, kept apart on the car so that the end of a boost can take exactly
    // that much off again.
    float bonus;
  };
  // The rule itself is car_price's table; these rows check that the car feeds it what the
  // game holds (area, level, tutorial, boost) and shows what it reckons.
  const Case cases[] = {
      {"a tenth for the first area, half down to even", 25, 0, 0, true, false, 100, false, false, false, false, false,
       Side::none, -1, 27, 0},
      {"third area, side and row, with the boost", 50, 2, 0, true, true, 100, false, false, false, false, true,
       Side::LEFT, 1, 200, 100},
      {"VIP from level 1", 50, 0, 1, true, false, 100, true, false, false, false, false, Side::none, -1, 255, 0},
      {"no VIP before the first level-up", 50, 0, 0, true, false, 100, true, false, false, false, false, Side::none,
       -1, 55, 0},
      {"disabled and gas", 50, 0, 0, true, false, 100, false, true, false, true, false, Side::none, -1, 120, 0},
      {"a half boost rounds its bonus", 50, 0, 0, true, true, 50, false, false, false, false, false, Side::none, -1, 83,
       28},
      {"tutorial: 50 whatever the demand, VIP and boost", 80, 3, 1, false, true, 100, true, false, false, true, false,
       Side::none, -1, 50, 0},
      {"a stored area past the last prices as the last", 50, INT_MAX, 0, true, false, 100, false, false, false, false,
       false, Side::none, -1, 80, 0},
      {"a stored area below the first prices as the first", 50, -12, 0, true, false, 100, false, false, false, false,
       false, Side::none, -1, 55, 0},
  };
  lot.Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager::SetArea(c.area);
    GameManager::SetLevel(c.level);
    Tutorial::SetIsPurchaseTutorialCompleted(c.tutorialDone);
    RemoteVariables::income_booster_percent = c.boostPercent;
    // One lot serves all the rows, so a boost started by an earlier row is removed before this row
    // decides whether it wants one.
    lot.f.host->preferences().DeleteKey(preference_keys::IncomeBoostStartTime);
    if (c.boost) lot.manager->ActivateIncomeBoost();

    CarController& car = Car();  // a fresh one each time: every car in use stays out of the pool
    car.parkPrice = c.parkPrice;
    car.isVip = c.vip;
    car.disabledPerson = c.disabled;
    car.electricVehicle = c.electric;
    car.needGas = c.gas;
    car.showOrder = c.order;
    car.sideOrder = c.side;
    car.rowOrder = c.row;
    car.Initialize();

    EXPECT_EQ(car.state, State::instantiated);
    EXPECT_FLOAT_EQ(car.currentParkPrice, c.price);
    EXPECT_FLOAT_EQ(car.bonus, c.bonus);
    // Initialize drops the VIP flag itself at level 0, so the price stays 55 instead of 255 and
    // the overlay shows no VIP sign.
    EXPECT_EQ(car.isVip, c.vip && c.level > 0);
    const CarCanvas& overlay = *car.carCanvas;
    EXPECT_EQ(overlay.txtPrice->text, FormatMoney(c.price));
    EXPECT_TRUE(overlay.priceUI->activeSelf());
    EXPECT_EQ(overlay.boostedIcon->activeSelf(), c.boost);
    EXPECT_EQ(overlay.vipUI->activeSelf(), car.isVip);
    EXPECT_EQ(overlay.gasUI->activeSelf(), c.gas);
  }
}

TEST_F(CarTest, InitializeReArmsAReusedCar) {
  lot.Start({.level = 1});
  CarController& car = Car();
  car.isVip = true;
  car.Initialize();
  const auto* body = car.randomizedMaterials.at(0)->gameObject().GetComponent<MeshRenderer>();
  // rfind with position 0 can match only at the very start, so this tests for a prefix; the rest
  // of the material's name is left open.
  EXPECT_EQ(body->materials[0].name.rfind("vip", 0), 0u) << "VIP paint";
  // Puts the car by hand into the state a finished drive leaves: collider off from parking, mover
  // running at the exit speed of 10, and an exit as target. The second Initialize has to undo each
  // of these.
  car.gameObject().GetComponent<BoxCollider>()->SetEnabled(false);
  car.aiPathMover->canMove = true;
  car.aiPathMover->maxSpeed = 10;
  car.destinationSetter->target = &lot.Exit({5, 0, 5});

  car.isVip = false;
  car.Initialize();
  EXPECT_EQ(body->materials[0].name, "paint") << "its own paint, freshly tinted";
  EXPECT_TRUE(car.gameObject().GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(car.aiPathMover->canMove);
  EXPECT_FLOAT_EQ(car.aiPathMover->maxSpeed, car.defaultSpeed);
  EXPECT_EQ(car.destinationSetter->target.get(), nullptr);
}

TEST_F(CarTest, ABoostWhileWaitingRaisesThePriceAndItsEndTakesItBack) {
  lot.Start();
  CarController& car = WaitingCar();
  ASSERT_FLOAT_EQ(car.currentParkPrice, 55);

  StartBoost();
  EXPECT_FLOAT_EQ(car.currentParkPrice, 110);
  EXPECT_EQ(car.carCanvas->txtPrice->text, "110");
  EXPECT_TRUE(car.carCanvas->boostedIcon->activeSelf());
  EndBoost();
  EXPECT_FLOAT_EQ(car.currentParkPrice, 55);
  EXPECT_EQ(car.carCanvas->txtPrice->text, "55");
  EXPECT_FALSE(car.carCanvas->boostedIcon->activeSelf());

  // Priced during a boost: the bonus is in at once and comes off when the boost ends.
  StartBoost();
  // Priced while the boost runs: 55 plus a bonus of 55 gives 110, with no event needed to raise
  // it.
  CarController& boosted = WaitingCar({5, 0, 0});
  EXPECT_FLOAT_EQ(boosted.currentParkPrice, 110);
  EXPECT_FLOAT_EQ(boosted.bonus, 55);
  EndBoost();
  EXPECT_FLOAT_EQ(boosted.currentParkPrice, 55);
  // The first car has now gone 55, 110, 55, 110, 55: each end takes off just what its start added,
  // so repeated boosts do not make the price drift.
  EXPECT_FLOAT_EQ(car.currentParkPrice, 55);
}

TEST_F(CarTest, ACarThatMovedDuringABoostPaysTheRaisedPrice) {
  lot.Start();
  ParkingPlace& place = lot.Place({.at = {0, 0, 6}});
  CarController& car = WaitingCar();
  StartBoost();
  // Sending the car fixes its price. The boost ends right after this, and a car still listening
  // would fall back to 55.
  Send(car, place);
  EndBoost();
  EXPECT_FLOAT_EQ(car.currentParkPrice, 110);
  ASSERT_TRUE(lot.RunUntil([&] { return car.IsParked(); }, 10));
  StartBoost();
  EXPECT_FLOAT_EQ(car.currentParkPrice, 110) << "a parked car ignores the boost";
  EndBoost();
  // 32 s leaves room for the longest parking bar, about 27 s, and for the money, which may arrive
  // a little after the car leaves.
  ASSERT_TRUE(lot.RunUntil([&] { return lot.manager->Money() > 0; }, 32));
  EXPECT_FLOAT_EQ(lot.manager->Money(), 110);
}

TEST_F(CarTest, TutorialCarsKeepTheFlatPriceThroughABoost) {
  lot.Start({.purchaseTutorialDone = false});
  CarController& car = WaitingCar();
  StartBoost();
  // The flat 50 has neither the area's tenth, which would make 55, nor the boost on top, which
  // would make 110.
  EXPECT_FLOAT_EQ(car.currentParkPrice, 50);
  EndBoost();
  EXPECT_FLOAT_EQ(car.currentParkPrice, 50);
}

// A car from the dispatcher, watched from its arrival: when it honks, flashes and gives up.
TEST(WaitingTest, FromLevelOneAnUnattendedCarHonksAndGivesUp) {
  struct Case {
    const char* name;
    int level;
    bool vip;
    bool vipLeavesQuicker;
    std::optional<float> patience;  // seconds of waiting bar; none: waits for ever
  };
  const Case cases[] = {
      {"level 0 waits for ever", 0, false, true, std::nullopt},
      {"level 0 drops a VIP offer and waits for ever", 0, true, true, std::nullopt},
      {"level 1, ordinary", 1, false, true, 10.0f},
      {"level 1, VIP that leaves quicker", 1, true, true, 5.0f},
      {"level 1, VIP that does not", 1, true, false, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lot lot;
    lot.Start({.level = c.level, .money = 30});
    // A frequency of 1 makes the dispatcher's car a VIP offer and 0 rules that out, so the row and
    // not chance decides.
    RemoteVariables::vip_car_freq = c.vip ? 1 : 0;
    RemoteVariables::vip_leaves_quicker = c.vipLeavesQuicker;
    CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
    lot.Frame();
    CarController& car = *lot.CarOn(bay);
    ASSERT_TRUE(lot.RunUntil([&] { return car.state == State::idle; }, 3));
    EXPECT_EQ(car.isVip, c.vip && c.level > 0);
    // Timed from the moment the car turns idle, because the roll-in to the bay does not count as
    // waiting.
    const double arrived = lot.Now();

    if (!c.patience) {
      // The other rows are over within 5 s to the horn plus 10 s of patience, so 40 s without
      // either shows that no wait is running.
      lot.Run(40);
      EXPECT_EQ(car.state, State::idle);
      EXPECT_EQ(lot.Played(testing::kHorn), 0);
      EXPECT_FALSE(car.carCanvas->progressUI->activeSelf());
      continue;
    }
    ASSERT_TRUE(lot.RunUntil([&] { return lot.Played(testing::kHorn) > 0; }, 6));
    const double honked = lot.Now();
    // The horn comes at a varying time between 3 and 5 s after arrival; the extra 0.05 covers the
    // frame in which it is noticed.
    EXPECT_GE(honked - arrived, 3.0);
    EXPECT_LE(honked - arrived, 5.05);
    EXPECT_TRUE(car.carlights[0]->activeSelf() && car.carlights[1]->activeSelf()) << "the lights flash";
    EXPECT_TRUE(car.carCanvas->progressUI->activeSelf()) << "the waiting bar runs";
    lot.Run(0.35);
    EXPECT_FALSE(car.carlights[0]->activeSelf() || car.carlights[1]->activeSelf()) << "off after the horn";

    ASSERT_TRUE(lot.RunUntil([&] { return car.state == State::completed; }, *c.patience + 1));
    // Patience runs from the horn, not from the arrival, so the 0.35 s spent on watching the
    // lights is part of it.
    EXPECT_NEAR(lot.Now() - honked, *c.patience, 0.05);
    EXPECT_FALSE(car.carCanvas->priceUI->activeSelf());
    EXPECT_TRUE(lot.f.host->tweens().IsTweening(car.frontLeft)) << "wheels turn as it backs away";

    // The bay is free only when the 2 s departure ends, 20 units back.
    const glm::vec3 stood = car.gameObject().position();
    // 1.9 s falls just short of the 2 s departure and 1.9 + 0.15 = 2.05 s just past it, which pins
    // the freeing of the bay to its end.
    lot.Run(1.9);
    EXPECT_FALSE(bay.IsAvailable());
    lot.Run(0.15);
    EXPECT_TRUE(bay.IsAvailable());
    EXPECT_FALSE(car.gameObject().activeSelf()) << "back in the pool";
    EXPECT_LT(glm::distance(car.gameObject().position(), stood - glm::vec3(0, 0, 20)), 1e-3f);
    EXPECT_FLOAT_EQ(lot.manager->Money(), 30) << "a car that leaves pays nothing";
    EXPECT_FLOAT_EQ(GameManager::Experience(), 0);
  }
}

TEST(WaitingTest, SendingACarEndsItsWait) {
  struct Case {
    const char* name;
    bool barRunning;
  };
  for (const Case& c : {Case{"before the horn", false}, Case{"while the bar runs", true}}) {
    SCOPED_TRACE(c.name);
    Lot lot;
    lot.Start({.level = 1});
    RemoteVariables::vip_car_freq = 0;
    CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
    // The only place fits every demand this lot can give: one side, one row, nothing special.
    ParkingPlace& place = lot.Place({.at = {0, 0, 30}});
    lot.Frame();
    lot.dispatcher->carSpawnCD = 100;  // no next car to honk
    CarController& car = *lot.CarOn(bay);
    ASSERT_TRUE(lot.RunUntil([&] { return car.state == State::idle; }, 3));
    if (c.barRunning) {
      ASSERT_TRUE(lot.RunUntil([&] { return car.carCanvas->progressUI->activeSelf(); }, 6));
    }
    // In the second row the horn has already sounded, so the count is compared with this one and
    // not with 0.
    const int horns = lot.Played(testing::kHorn);
    lot.Tap(car);
    lot.Tap(place);
    ASSERT_EQ(car.state, State::moving);
    EXPECT_FALSE(car.carCanvas->progressUI->activeSelf());
    // Outlasts the longest wait, 5 s to the horn plus 10 s of patience, so a wait that was not
    // cancelled would show itself. The 30 units at speed 4 take about 7.5 s, and the parking bar
    // then needs at least 18 s, so the car must still be parked.
    lot.Run(16);
    EXPECT_EQ(lot.Played(testing::kHorn), horns) << "no horn once sent";
    EXPECT_EQ(car.state, State::parked) << "it never gave up";
  }
}

TEST(WaitingTest, AClaimedVipCarIsSelectedAndNeverGivesUp) {
  struct Case {
    const char* name;
    bool claimedRollingIn;  // else while its bar runs
  };
  for (const Case& c : {Case{"claimed while it waits", false}, Case{"claimed while it still rolls in", true}}) {
    SCOPED_TRACE(c.name);
    Lot lot;
    lot.Start({.level = 1});
    RemoteVariables::vip_car_freq = 1;
    CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
    ParkingPlace& place = lot.Place({.disabled = true});
    lot.Frame();
    CarController& car = *lot.CarOn(bay);
    ASSERT_TRUE(car.isVip);
    // In this row the car turns idle only after it has been claimed, so its arrival must not start
    // the wait either.
    if (c.claimedRollingIn) {
      ASSERT_NE(car.state, State::idle);
    } else {
      ASSERT_TRUE(lot.RunUntil([&] { return car.state == State::idle; }, 3));
      ASSERT_TRUE(lot.RunUntil([&] { return car.carCanvas->progressUI->activeSelf(); }, 6));
    }
    // Read before the advert: claiming clears isVip but must not reprice the car.
    const float price = car.currentParkPrice;

    car.carCanvas->vipButton->Click();
    ASSERT_TRUE(lot.ads.Showing());
    lot.ads.layer->EndShown(RewardedResult::Finished);
    lot.Frame();
    EXPECT_FALSE(car.isVip);
    EXPECT_EQ(lot.ads.Events("vip_used"), 1);
    EXPECT_EQ(lot.dispatcher->selectedCar, &car);
    EXPECT_TRUE(car.highlight->activeSelf());
    EXPECT_FALSE(car.carCanvas->vipUI->activeSelf());
    EXPECT_FALSE(car.carCanvas->progressUI->activeSelf());
    EXPECT_FLOAT_EQ(car.currentParkPrice, price) << "it keeps the VIP increment";

    const int horns = lot.Played(testing::kHorn);
    // Twice the longest possible wait of 15 s, so neither a running bar nor a late start of one
    // could stay unnoticed.
    lot.Run(30);
    EXPECT_EQ(car.state, State::idle) << "it never gave up";
    EXPECT_FALSE(car.carCanvas->progressUI->activeSelf());
    EXPECT_EQ(lot.Played(testing::kHorn), horns);
    lot.Tap(place);
    EXPECT_EQ(car.state, State::moving);
  }
}

TEST_F(CarTest, ItDrivesToItsPlaceParksAndLeavesWhenTheBarIsFull) {
  lot.Start();
  ParkingPlace& place = lot.Place({.at = {4, 0, 10}});
  // Puts the target one unit away from the place itself. A car that drove to the place's origin
  // would miss the 0.3 tolerance below.
  place.parkTarget->SetLocalPosition({0, 0, 1});
  CarController& car = WaitingCar();
  lot.Tap(car);
  ASSERT_TRUE(car.highlight->activeSelf());
  Send(car, place);
  EXPECT_EQ(car.state, State::moving);
  EXPECT_FALSE(car.highlight->activeSelf());
  EXPECT_FALSE(car.carCanvas->priceUI->activeSelf());
  EXPECT_EQ(car.destinationSetter->target.get(), place.parkTarget);
  EXPECT_TRUE(Spinning(car));
  EXPECT_FALSE(car.aiPathMover->canMove) << "the mover starts a frame later";
  lot.Frame();
  EXPECT_TRUE(car.aiPathMover->canMove);
  EXPECT_TRUE(car.aiPathMover->enabled());
  EXPECT_FLOAT_EQ(car.aiPathMover->maxSpeed, 4);

  // Joined after the first tap, which did select the car, so the count covers only taps on the
  // moving and the parked car.
  int selections = 0;
  CarController::OnSelected.Join(&selections, [&](CarController*) { ++selections; });
  lot.Tap(car);
  EXPECT_EQ(selections, 0) << "a moving car takes no selection";
  ASSERT_TRUE(lot.RunUntil([&] { return car.IsParked(); }, 10));
  const double parked = lot.Now();
  EXPECT_LT(glm::distance(car.gameObject().position(), place.parkTarget->position()), 0.3f);
  EXPECT_EQ(lot.Played(testing::kCarParked), 1);
  EXPECT_EQ(lot.Buzzed(HapticPattern::RigidImpact), 1);
  EXPECT_FALSE(car.gameObject().GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(car.aiPathMover->enabled());
  EXPECT_FALSE(car.aiPathMover->canMove);
  EXPECT_FALSE(Spinning(car));
  // The same progress element serves as the waiting bar in the bay and as the parking bar here.
  EXPECT_TRUE(car.carCanvas->progressUI->activeSelf()) << "the parking bar";
  EXPECT_EQ(car.carCanvas->progressBar->colour, glm::vec4(0, 1, 0, 1));
  lot.Tap(car);
  EXPECT_EQ(selections, 0) << "nor does a parked one";

  ASSERT_TRUE(lot.RunUntil([&] { return car.state == State::completed; }, 28));
  // The time in the place varies between 18 and 27 s, so both ends are checked, with 0.05 s of
  // slack on the upper one.
  EXPECT_GE(lot.Now() - parked, 18.0);
  EXPECT_LE(lot.Now() - parked, 27.05);
}

TEST(ParkingTest, AnInterstitialOnlyWhenTunedAndEnoughSlotsAreBought) {
  struct Case {
    bool trigger;
    int slots;
    bool shows;
  };
  // With the trigger on, 3 bought slots are enough and 2 are not; with it off, even 5 bring no
  // advert.
  for (const Case& c : {Case{true, 3, true}, Case{true, 2, false}, Case{false, 5, false}}) {
    SCOPED_TRACE(::testing::Message() << c.trigger << " " << c.slots);
    Lot fresh;
    fresh.Start();
    RemoteVariables::inter_trigger_on_parked = c.trigger;
    GameManager::SetUnlockedSlotCount(c.slots);
    ParkingPlace& place = fresh.Place({.at = {0, 0, 5}});
    CarController& car = fresh.TakeCar();
    car.Initialize();
    car.SetIdle();
    car.parkedPlace = &place;
    car.Move();
    ASSERT_TRUE(fresh.RunUntil([&] { return car.IsParked(); }, 10));
    EXPECT_EQ(fresh.ads.Showing(), c.shows);
  }
}

TEST(ParkingTest, ExitFreesThePlacePaysAndBacksOut) {
  struct Case {
    const char* name;
    bool toExit;
    bool lotHasExit;
    // Distance of the straight back-out in units: short when a drive to the exit follows, long
    // when backing out is the whole departure.
    float backOut;
    bool drivesToExit;
  };
  const Case cases[] = {
      {"to the closest exit", true, true, 3, true},
      {"away", false, true, 20, false},
      {"asked for an exit the lot does not have", true, false, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lot fresh;
    fresh.Start({.money = 10});
    GameObject* exit = c.lotHasExit ? &fresh.Exit({30, 0, 0}) : nullptr;
    ParkingPlace& place = fresh.Place({.toExit = c.toExit, .at = {0, 0, 8}});
    CarController& car = fresh.TakeCar();
    car.Initialize();
    car.SetIdle();
    // The third row asks for an exit but has only null to pass, and must then leave like a car
    // that was never meant to use one.
    car.PathfindToExit(c.toExit, c.toExit ? exit : nullptr);
    car.parkedPlace = &place;
    place.SetAvailable(false);
    car.Move();
    ASSERT_TRUE(fresh.RunUntil([&] { return car.IsParked(); }, 10));
    const float price = car.currentParkPrice;
    glm::vec3 stood{0};
    glm::vec3 facing{0};
    // The condition samples the pose before it looks at the state, so the values left behind
    // belong to the very frame in which the car completed.
    ASSERT_TRUE(fresh.RunUntil(
        [&] {
          stood = car.gameObject().position();
          facing = car.gameObject().forward();
          return car.state == State::completed;
        },
        28));
    // Exit ran in the last frame, after the mover: where the car stood is where it parked.
    EXPECT_TRUE(place.IsAvailable) << "free while the car still backs out";
    EXPECT_FLOAT_EQ(GameManager::Experience(), 1);
    EXPECT_FALSE(car.carCanvas->progressUI->activeSelf());
    EXPECT_TRUE(Spinning(fresh, car));

    // The back-out runs at 10 units a second: 3 units take 0.3 s and 20 take 2 s, with one frame
    // of 1/60 s added so that the last step is done.
    fresh.Run(c.backOut / 10 + 1.0 / 60);
    // The back-out is straight out of the stall, the set distance in the set time; toward an
    // exit the drive then swings round to it.
    const GroundPose start{{stood.x, stood.z}, glm::degrees(std::atan2(facing.x, facing.z))};
    const GroundPose end = BackUp(start, c.backOut, 1, 0);
    const glm::vec3 backed{end.position.x, stood.y, end.position.y};
    EXPECT_LT(glm::distance(car.gameObject().position(), backed), 0.05f);
    if (c.drivesToExit) {
      EXPECT_EQ(car.destinationSetter->target.get(), exit);
      // Faster than the drive in, which runs at 4; Initialize later restores the default speed for
      // the next visit.
      EXPECT_FLOAT_EQ(car.aiPathMover->maxSpeed, 10);
      EXPECT_TRUE(car.aiPathMover->canMove && car.aiPathMover->enabled());
      ASSERT_TRUE(fresh.RunUntil([&] { return !car.gameObject().activeSelf(); }, 10));
      EXPECT_LT(glm::distance(car.gameObject().position(), exit->position()), 0.5f);
    } else {
      EXPECT_FALSE(car.gameObject().activeSelf()) << "gone at the end of the back-out";
    }
    EXPECT_EQ(car.state, State::completed);
    EXPECT_TRUE(Spinning(fresh, car)) << "the spin runs on in the pool until the next arrival";
    // Experience is already there in the frame the car completes, but the money may land later, so
    // it is polled for up to 2 s.
    ASSERT_TRUE(fresh.RunUntil([&] { return fresh.manager->Money() > 10; }, 2));
    EXPECT_FLOAT_EQ(fresh.manager->Money(), 10 + price);
  }
}

TEST_F(CarTest, WheelsSpinSteadilyAndStopWhereTheyStand) {
  lot.Start();
  struct Case {
    int direction;
    float degreesAfterATenth;
  };
  // 135 degrees in a tenth of a second is 1350 degrees a second, a full turn in about 0.27 s. The
  // direction's sign is the opposite of the angle's: 1 turns the wheels towards negative x angles.
  for (const Case& c : {Case{1, -135}, Case{-1, 135}}) {
    SCOPED_TRACE(c.direction);
    CarController& car = Car();
    // A car from the pool may still have its wheels turned from earlier use, and the expected
    // angles below count from zero.
    for (GameObject* wheel : {car.frontLeft, car.frontRight, car.rearLeft, car.rearRight}) {
      wheel->SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
    car.RotateWheels(true, c.direction);
    lot.Run(0.1);
    const glm::quat expected = QuatFromEuler({c.degreesAfterATenth, 0, 0});
    for (GameObject* wheel : {car.frontLeft, car.frontRight, car.rearLeft, car.rearRight}) {
      // A quaternion and its negative are the same rotation, so the absolute dot product is
      // compared. This matters below, where 3 x 135 = 405 degrees has passed a full turn.
      EXPECT_NEAR(std::abs(glm::dot(wheel->localRotation(), expected)), 1.0f, 1e-4f);
    }
    // Past a full turn it keeps going the same way.
    lot.Run(0.2);
    const glm::quat later = QuatFromEuler({c.degreesAfterATenth * 3, 0, 0});
    EXPECT_NEAR(std::abs(glm::dot(car.frontLeft->localRotation(), later)), 1.0f, 1e-4f);

    car.RotateWheels(false, 0);
    EXPECT_FALSE(Spinning(car));
    const glm::quat stopped = car.rearRight->localRotation();
    lot.Run(0.2);
    EXPECT_EQ(car.rearRight->localRotation(), stopped);
    // Handed back so that the next row can take a car from the pool again.
    lot.pool->RemoveCar(&car);
  }
}

// A reused car hears only of arriving where it was last sent: not at its old exit during
// its next drive-in, and not at once when sent to the same place again.
TEST(ParkingTest, AReusedCarGetsNoStaleArrival) {
  // A pool of one car, so the second TakeCar has to return the car that has just left.
  Lot single(1);
  single.Start();
  GameObject& exit = single.Exit({12, 0, 12});
  ParkingPlace& place = single.Place({.toExit = true, .at = {0, 0, 8}});
  CarController& car = single.TakeCar();
  // A failed ASSERT inside a lambda returns from the lambda only, so the test body carries on
  // after a broken drive.
  auto sendOnce = [&] {
    car.Initialize();
    car.SetIdle();
    car.PathfindToExit(true, &exit);
    car.parkedPlace = &place;
    place.SetAvailable(false);
    car.Move();
    ASSERT_TRUE(single.RunUntil([&] { return car.IsParked(); }, 10));
    ASSERT_TRUE(single.RunUntil([&] { return !car.gameObject().activeSelf(); }, 40));
  };
  sendOnce();

  ASSERT_EQ(&single.TakeCar(), &car);
  car.gameObject().SetPosition({0, 0, -10});
  car.Initialize();
  // Rolls the car in by tween, 10 units in 2 s, turning it idle at the end. The run of 4 s leaves
  // 2 s more in which a mover still bound for the old exit would pull it away from the origin.
  single.f.host->tweens().Move(car.gameObject(), {0, 0, 10}, 2).SetRelative().OnComplete([&] { car.SetIdle(); });
  single.Run(4);
  EXPECT_EQ(car.state, State::idle);
  EXPECT_LT(glm::distance(car.gameObject().position(), glm::vec3(0)), 1e-3f) << "the mover stayed still";

  car.PathfindToExit(true, &exit);
  car.parkedPlace = &place;
  car.Move();
  // At speed 4 the car covers at most 2 of the 8 units in this time, so being parked already could
  // only come from the previous arrival.
  single.Run(0.5);
  EXPECT_EQ(car.state, State::moving) << "the same place again is a new drive";
  ASSERT_TRUE(single.RunUntil([&] { return car.IsParked(); }, 10));
  EXPECT_LT(glm::distance(car.gameObject().position(), place.parkTarget->position()), 0.3f);
}

}  // namespace
}  // namespace parklot
