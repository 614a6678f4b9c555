/*
 * Plays the dispatcher's rules out on a small simulated lot and checks what the player would see,
 * hear and feel. Tests that follow a car start a Lot, add bays and places, step one frame so
 * waiting bays get their cars, then tap and step on until a state is reached. Tests of the drawn
 * demands skip the taps: they call ChooseDemand on one reused car thousands of times and compare
 * the tallies with the odds. Stored progress is written by Start, while vip_car_freq is a shared
 * static, so a test that depends on it sets it before the first car is drawn.
 */
#include "parking/lot_fixture.h"
#include "state/money_rounding.h"
#include "state/remote_variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace parklot {
namespace {

using testing::Lot;
using testing::PlaceSpec;
using testing::Progress;
using State = CarController::State;

// What a car asks of its place, written straight onto it.
struct Demand {
  // The defaults ask for nothing: Side::none is no side and -1 is no row. Side and row count only
  // while order is true. Designated initialisers must follow the declaration order, so moving a
  // field here breaks the case tables below.
  bool disabled = false;
  bool gas = false;
  bool electric = false;
  bool order = false;
  Side side = Side::none;
  int row = -1;
};

// Replaces whatever the dispatcher drew at random, so the outcome of a tap depends on the test
// alone. Reset comes first to clear the old demands, and SetIdle last because a car must be idle
// to be selected.
void Give(CarController& car, const Demand& d) {
  car.Reset();
  car.disabledPerson = d.disabled;
  car.needGas = d.gas;
  car.electricVehicle = d.electric;
  car.showOrder = d.order;
  car.sideOrder = d.side;
  car.rowOrder = d.row;
  car.Initialize();
  car.SetIdle();
}

// Steps frames until the bay's car has finished its roll-in. The 5 s cover the 2 s roll-in of a
// car that is there from the first frame, but not the fixture's 4 s cool-down plus a roll-in, so
// use it for bays that open with the scene.
CarController& WaitingCar(Lot& lot, const CarStandingPoint& bay) {
  EXPECT_TRUE(lot.RunUntil([&] { return lot.CarOn(bay) && lot.CarOn(bay)->state == State::idle; }, 5));
  return *lot.CarOn(bay);
}

// Checks both sides of the verdict in every case: the matching icon, sound, pulse and flash, and
// also that the opposite ones did not occur. A demand for a disabled place settles the matter
// before the order is looked at, so LEFT row 2 is accepted on a disabled place at RIGHT row 0.
TEST(PlacementRuleTest, JudgesThePlaceByTheCarsFirstDemand) {
  using Icon = GameObject* CarCanvas::*;
  // Icons are named by pointer to member, because the table is built before any car exists. The
  // pointer is applied to the overlay of the case's own car later.
  struct Case {
    const char* name;
    Demand demand;
    PlaceSpec place;
    Icon failed;  // the punched icon; null when the place suits the car
  };
  const Case cases[] = {
      {"no demand, plain place", {}, {}, nullptr},
      {"no demand takes a place for a disabled driver", {}, {.disabled = true}, nullptr},
      {"no demand takes a pump with a charger", {}, {.electric = true, .gas = true}, nullptr},
      {"disabled on a place for disabled drivers", {.disabled = true}, {.disabled = true}, nullptr},
      {"disabled on a plain place", {.disabled = true}, {}, &CarCanvas::disabledUI},
      {"disabled on pump and charger", {.disabled = true}, {.electric = true, .gas = true}, &CarCanvas::disabledUI},
      {"disabled is judged on the disabled place only, not its order",
       {.disabled = true, .order = true, .side = Side::LEFT, .row = 2},
       {.side = Side::RIGHT, .row = 0, .disabled = true},
       nullptr},
      {"gas on pump and charger", {.gas = true}, {.electric = true, .gas = true}, nullptr},
      {"gas on a charger", {.gas = true}, {.electric = true}, &CarCanvas::gasUI},
      {"electric on a charger", {.electric = true}, {.electric = true}, nullptr},
      {"electric on a pump", {.electric = true}, {.gas = true}, &CarCanvas::electricUI},
      {"LEFT, any row, on LEFT row 3", {.order = true, .side = Side::LEFT}, {.side = Side::LEFT, .row = 3}, nullptr},
      {"LEFT, any row, on RIGHT row 3",
       {.order = true, .side = Side::LEFT},
       {.side = Side::RIGHT, .row = 3},
       &CarCanvas::orderUI},
      {"row 2, any side, on LEFT row 2", {.order = true, .row = 2}, {.side = Side::LEFT, .row = 2}, nullptr},
      {"row 2, any side, on RIGHT row 2", {.order = true, .row = 2}, {.side = Side::RIGHT, .row = 2}, nullptr},
      {"row 2, any side, on LEFT row 1", {.order = true, .row = 2}, {.side = Side::LEFT, .row = 1}, &CarCanvas::orderUI},
      {"LEFT row 2 on LEFT row 2", {.order = true, .side = Side::LEFT, .row = 2}, {.side = Side::LEFT, .row = 2}, nullptr},
      {"LEFT row 2 on RIGHT row 2",
       {.order = true, .side = Side::LEFT, .row = 2},
       {.side = Side::RIGHT, .row = 2},
       &CarCanvas::orderUI},
      {"LEFT row 2 on LEFT row 1",
       {.order = true, .side = Side::LEFT, .row = 2},
       {.side = Side::LEFT, .row = 1},
       &CarCanvas::orderUI},
      {"an order not shown asks for nothing",
       {.order = false, .side = Side::RIGHT, .row = 1},
       {.side = Side::LEFT, .row = 0},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new lot: an accepted tap takes the place and empties the bay, and the
    // sound and haptics recorders keep adding up, which would spoil the exact counts below.
    Lot lot;
    lot.Start();
    CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
    ParkingPlace& place = lot.Place(c.place);
    // The bay and the place must exist before this first frame, so that the bay counts as opening
    // with the scene and gets its car without a cool-down.
    lot.Frame();
    CarController& car = WaitingCar(lot, bay);
    Give(car, c.demand);
    lot.Tap(car);
    ASSERT_EQ(lot.dispatcher->selectedCar, &car);
    lot.Tap(place);

    // Read right after the tap with no frame in between, so the tween has not yet moved the colour
    // on from its starting value: red for a refusal, green for an acceptance.
    const glm::vec4 flash = place.groundAlertImg->colour;
    CarCanvas& overlay = *car.carCanvas;
    // All four icons are checked, so a refusal that punches the wrong one fails as well. With a
    // null `failed` no icon matches and none may be moving.
    for (Icon icon : {&CarCanvas::disabledUI, &CarCanvas::gasUI, &CarCanvas::electricUI, &CarCanvas::orderUI}) {
      EXPECT_EQ(lot.f.host->tweens().IsTweening(overlay.*icon), icon == c.failed);
    }
    if (c.failed) {
      EXPECT_EQ(car.state, State::idle);
      EXPECT_EQ(lot.dispatcher->selectedCar, &car) << "the car stays selected";
      EXPECT_EQ(lot.dispatcher->selectedPlace, nullptr);
      EXPECT_TRUE(place.IsAvailable) << "a rejected tap reserves nothing";
      EXPECT_FALSE(bay.IsAvailable()) << "a rejected tap frees no bay";
      EXPECT_EQ(lot.Played(testing::kParkSelectWrong), 1);
      EXPECT_EQ(lot.Played(testing::kParkSelect), 0);
      // Selecting the car has already buzzed once, so the last entry is the pulse that belongs to
      // the tap on the place.
      EXPECT_EQ(lot.haptics->played.back(), HapticPattern::Failure);
      EXPECT_EQ(flash.r, 1.0f);
      EXPECT_EQ(flash.g, 0.0f);
    } else {
      EXPECT_EQ(car.state, State::moving);
      EXPECT_EQ(car.parkedPlace, &place);
      EXPECT_EQ(lot.dispatcher->selectedPlace, &place);
      EXPECT_FALSE(place.IsAvailable);
      // The bay is released when the car is sent, not when it has parked.
      EXPECT_TRUE(bay.IsAvailable()) << "the bay is free for its next car";
      EXPECT_EQ(lot.Played(testing::kParkSelect), 1);
      EXPECT_EQ(lot.Played(testing::kParkSelectWrong), 0);
      EXPECT_EQ(lot.Buzzed(HapticPattern::Failure), 0);
      EXPECT_EQ(lot.haptics->played.back(), HapticPattern::Selection);
      EXPECT_EQ(flash.r, 0.0f);
      EXPECT_EQ(flash.g, 1.0f);
    }
  }
}

TEST(PlacementRuleTest, ATapBeforeAnySelectionIsIgnored) {
  Lot lot;
  lot.Start();
  CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
  ParkingPlace& place = lot.Place({});
  lot.Frame();
  CarController& car = WaitingCar(lot, bay);
  // Taken before the tap, so the check does not depend on what colour a resting place has.
  const glm::vec4 resting = place.groundAlertImg->colour;
  lot.Tap(place);
  EXPECT_FALSE(lot.dispatcher->carSelected);
  EXPECT_EQ(car.state, State::idle);
  EXPECT_TRUE(place.IsAvailable);
  EXPECT_TRUE(lot.audio->played.empty());
  EXPECT_TRUE(lot.haptics->played.empty());
  EXPECT_EQ(place.groundAlertImg->colour, resting) << "no flash";
  EXPECT_FALSE(lot.f.host->tweens().IsTweening(place.groundAlertImg));
}

// Takes one car through three situations: still rolling in, idle but VIP, and idle and ordinary.
// Only the last may raise OnSelected, and it must do so exactly once.
TEST(SelectionTest, OnlyAnIdleOrdinaryCarIsSelectedByATap) {
  Lot lot;
  lot.Start();
  CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
  lot.Frame();
  std::vector<CarController*> heard;
  CarController::OnSelected.Join(&heard, [&](CarController* car) { heard.push_back(car); });

  CarController& car = *lot.CarOn(bay);
  // Half a second is well inside the 2 s roll-in, so the car exists but is not idle yet.
  lot.Run(0.5);
  ASSERT_EQ(car.state, State::instantiated);
  lot.Tap(car);
  EXPECT_TRUE(heard.empty()) << "a car rolling in cannot be selected";
  EXPECT_FALSE(lot.dispatcher->carSelected);

  WaitingCar(lot, bay);
  car.isVip = true;
  lot.Tap(car);
  EXPECT_TRUE(heard.empty()) << "a VIP car is taken only through its claim";

  car.isVip = false;
  lot.Tap(car);
  EXPECT_EQ(heard, std::vector<CarController*>{&car});
  EXPECT_EQ(lot.dispatcher->selectedCar, &car);
  EXPECT_TRUE(lot.dispatcher->carSelected);
  EXPECT_TRUE(car.highlight->activeSelf());
  EXPECT_EQ(lot.Played(testing::kCarSelect), 1);
  EXPECT_EQ(lot.Buzzed(HapticPattern::Selection), 1);
}

TEST(SelectionTest, ALaterSelectionReplacesTheEarlierOne) {
  Lot lot;
  lot.Start();
  CarStandingPoint& left = lot.Bay(0, {-5, 0, 0});
  CarStandingPoint& right = lot.Bay(1, {5, 0, 0});
  ParkingPlace& place = lot.Place({});
  lot.Frame();
  CarController& first = WaitingCar(lot, left);
  CarController& second = WaitingCar(lot, right);
  // Both cars get empty demands, so the plain place would suit either and only the selection
  // decides which one drives off.
  Give(first, {});
  Give(second, {});

  lot.Tap(first);
  lot.Tap(second);
  EXPECT_EQ(lot.dispatcher->selectedCar, &second);
  EXPECT_FALSE(first.highlight->activeSelf());
  EXPECT_TRUE(second.highlight->activeSelf());

  lot.Tap(place);
  EXPECT_EQ(second.state, State::moving);
  EXPECT_FALSE(second.highlight->activeSelf()) << "a car that drives off drops its marker";
  EXPECT_EQ(first.state, State::idle) << "the first car keeps waiting";
  EXPECT_FALSE(left.IsAvailable());
  EXPECT_TRUE(right.IsAvailable());
}

TEST(SelectionTest, AfterASuccessAnotherPlaceNeedsANewSelection) {
  Lot lot;
  lot.Start();
  CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
  ParkingPlace& first = lot.Place({.at = {-3, 0, 12}});
  ParkingPlace& second = lot.Place({.at = {3, 0, 12}});
  lot.Frame();
  CarController& car = WaitingCar(lot, bay);
  Give(car, {});
  lot.Tap(car);
  lot.Tap(first);
  ASSERT_EQ(car.state, State::moving);
  // Counted after the accepted tap. An equal count later shows that the second place played
  // neither the accepting nor the refusing sound.
  const std::size_t sounds = lot.audio->played.size();

  lot.Tap(second);
  EXPECT_TRUE(second.IsAvailable);
  EXPECT_EQ(car.parkedPlace, &first);
  EXPECT_EQ(lot.audio->played.size(), sounds) << "ignored silently";
}

// A car handed back to the pool comes again as a new arrival: the pick of its last visit
// does not carry over, so tapping a place must not send a car the player never tapped.
TEST(SelectionTest, ACarBackFromThePoolIsNotSelected) {
  // A pool of a single car forces the same object to come back to the bay, which is what makes a
  // leftover selection visible.
  Lot lot(1);
  lot.Start({.level = 1});
  // Zero turns VIP cars off. The car draws new demands on its return, and as a VIP it could not be
  // selected by a tap at the end.
  RemoteVariables::vip_car_freq = 0;
  CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
  ParkingPlace& place = lot.Place({});
  lot.Frame();
  CarController& car = WaitingCar(lot, bay);
  Give(car, {});
  lot.Tap(car);
  ASSERT_TRUE(car.highlight->activeSelf());

  // Unattended it gives up, backs away and is handed out again for the same bay.
  ASSERT_TRUE(lot.RunUntil([&] { return car.state == State::completed; }, 20));
  EXPECT_FALSE(car.highlight->activeSelf());
  ASSERT_TRUE(lot.RunUntil([&] { return lot.CarOn(bay) == &car && car.state == State::idle; }, 10));
  EXPECT_EQ(lot.pool->pool.size(), 1u);

  lot.Tap(place);
  EXPECT_EQ(car.state, State::idle);
  EXPECT_TRUE(place.IsAvailable);
  EXPECT_EQ(lot.dispatcher->selectedCar, nullptr);
  // The demand of the second visit is drawn at random, yet the place always suits it: the lot
  // offers no special place, has one side only and its single row is 0, so the only order possible
  // is row 0.
  lot.Tap(car);
  lot.Tap(place);
  EXPECT_EQ(car.state, State::moving) << "selected again, it is sent";
}

TEST(SpawnLoopTest, BaysOpeningWithTheSceneGetTheirCarsAtOnce) {
  Lot lot;
  lot.Start();
  lot.dispatcher->carSpawnCD = 5;
  CarStandingPoint& left = lot.Bay(3, {-5, 0, 2});
  CarStandingPoint& right = lot.Bay(4, {5, 0, 2});
  // The bay is turned so that the facing check at the end means something; an unturned bay would
  // also pass with a car that never rotates.
  right.gameObject().SetLocalEulerAngles({0, 30, 0});
  std::vector<CarController*> arrived;
  CarController::OnCarArrived.Join(&arrived, [&](CarController* car) { arrived.push_back(car); });
  lot.Frame();

  for (CarStandingPoint* bay : {&left, &right}) {
    CarController* car = lot.CarOn(*bay);
    ASSERT_NE(car, nullptr) << "no wait, whatever the cool-down";
    EXPECT_FALSE(bay->IsAvailable());
    EXPECT_EQ(car->standingPoint, bay);
    EXPECT_EQ(car->GetLineId(), bay->lineId);
    EXPECT_EQ(car->state, State::instantiated);
    const glm::vec3 at = car->gameObject().position();
    EXPECT_FLOAT_EQ(at.x, bay->gameObject().position().x);
    // The start lies along the world's z axis even for the turned bay: a bay at z 2 gives a start
    // at z -8. The tenth of a unit leaves room for movement in the first frame.
    EXPECT_LT(at.z, bay->gameObject().position().z - 9.9f) << "it starts 10 units short of the bay";
    EXPECT_TRUE(lot.f.host->tweens().IsTweening(car->frontLeft)) << "its wheels turn as it rolls in";
  }
  EXPECT_EQ(lot.dispatcher->spawnedAmount, 2);
  EXPECT_FALSE(lot.dispatcher->firstCar);

  // The two runs bracket the roll-in: nobody has arrived after 1.9 s, and both have after 2.05 s.
  lot.Run(1.9);
  EXPECT_TRUE(arrived.empty()) << "the roll-in takes 2 s";
  lot.Run(0.15);
  ASSERT_EQ(arrived.size(), 2u);
  for (CarStandingPoint* bay : {&left, &right}) {
    CarController* car = lot.CarOn(*bay);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->state, State::idle);
    EXPECT_LT(glm::distance(car->gameObject().position(), bay->gameObject().position()), 1e-3f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    const float alignment = std::abs(glm::dot(car->gameObject().rotation(), bay->gameObject().rotation()));
    EXPECT_NEAR(alignment, 1.0f, 1e-5f) << "it faces the way the bay does";
    EXPECT_FALSE(lot.f.host->tweens().IsTweening(car->frontLeft));
  }
}

TEST(SpawnLoopTest, ALaterBayAndAFreedBayWaitTheCoolDown) {
  Lot lot;
  lot.Start();
  lot.dispatcher->carSpawnCD = 5;
  CarStandingPoint& first = lot.Bay(0, {-5, 0, 0});
  CarStandingPoint& later = lot.Bay(1, {5, 0, 0}, true);
  ParkingPlace& place = lot.Place({});
  lot.Frame();
  CarController& car = WaitingCar(lot, first);

  later.gameObject().SetActive(true);  // revealed by a purchase
  // Now reads game time, the clock the cool-down runs on. The tolerance of 0.05 s used below is
  // three frames of 1/60 s.
  const double revealed = lot.Now();
  ASSERT_TRUE(lot.RunUntil([&] { return lot.CarOn(later) != nullptr; }, 10));
  EXPECT_NEAR(lot.Now() - revealed, 5.0, 0.05);

  // The waiting car may have drawn an order the place does not meet; clearing it makes sure the
  // tap sends the car and frees the bay.
  Give(car, {});
  lot.Tap(car);
  lot.Tap(place);
  const double sent = lot.Now();
  // CarOn matches cars up to the idle state only, so the bay reads as empty as soon as its car
  // moves.
  EXPECT_EQ(lot.CarOn(first), nullptr);
  ASSERT_TRUE(lot.RunUntil([&] { return lot.CarOn(first) != nullptr; }, 10));
  EXPECT_NEAR(lot.Now() - sent, 5.0, 0.05);
  EXPECT_NE(lot.CarOn(first), &car);
  EXPECT_EQ(lot.dispatcher->spawnedAmount, 3);
}

TEST(SpawnLoopTest, TheCoolDownStandsStillWhileGameTimeDoes) {
  Lot lot;
  lot.Start();
  lot.dispatcher->carSpawnCD = 3;
  lot.Bay(0, {-5, 0, 0});
  CarStandingPoint& later = lot.Bay(1, {5, 0, 0}, true);
  lot.Frame();
  later.gameObject().SetActive(true);
  // The 3 s cool-down is spent in pieces: 1 s here, nothing during the 10 s at time scale 0, then
  // 1.5 s, which makes 2.5 s and no car, then 0.6 s, which makes 3.1 s and a car.
  lot.Run(1);
  lot.f.host->time().SetTimeScale(0);
  lot.Run(10);
  EXPECT_EQ(lot.CarOn(later), nullptr);
  lot.f.host->time().SetTimeScale(1);
  lot.Run(1.5);
  EXPECT_EQ(lot.CarOn(later), nullptr);
  lot.Run(0.6);
  EXPECT_NE(lot.CarOn(later), nullptr);
}

TEST(SpawnLoopTest, TheVipRhythmCountsTheTutorialCars) {
  Lot lot;
  lot.Start({.level = 1, .purchaseTutorialDone = false});
  // Must be set before the first frame, which sends out cars 1 and 2. They are never VIP during
  // the tutorial but still count, so the first car after it is number 3 and meets the rhythm of 3.
  RemoteVariables::vip_car_freq = 3;
  CarStandingPoint& one = lot.Bay(0, {-6, 0, 0});
  CarStandingPoint& two = lot.Bay(1, {0, 0, 0});
  CarStandingPoint& three = lot.Bay(2, {6, 0, 0}, true);
  lot.Frame();
  EXPECT_FALSE(lot.CarOn(one)->isVip);
  EXPECT_FALSE(lot.CarOn(two)->isVip);
  // A tutorial car costs the bare parkPrice of the fixture's model.
  EXPECT_EQ(lot.CarOn(one)->currentParkPrice, 50);

  Tutorial::SetIsPurchaseTutorialCompleted(true);
  three.gameObject().SetActive(true);
  ASSERT_TRUE(lot.RunUntil([&] { return lot.CarOn(three) != nullptr; }, 6));
  EXPECT_EQ(lot.dispatcher->spawnedAmount, 3);
  EXPECT_TRUE(lot.CarOn(three)->isVip);
  EXPECT_TRUE(lot.CarOn(three)->carCanvas->vipUI->activeSelf());
}

// What many cars drawn on one lot asked for.
struct Tally {
  // Every share is taken of `cars`, VIP cars included. The three order kinds exclude each other
  // and add up to `orders`.
  int cars = 0;
  int disabled = 0, electric = 0, gas = 0, vip = 0, orders = 0;
  int sideAndRow = 0, sideOnly = 0, rowOnly = 0;
  std::set<int> rows;
  std::set<Side> sides;

  // The cast avoids integer division, which would turn 1 of 3 into 0. At least one car must have
  // been drawn.
  double Share(int n) const { return static_cast<double>(n) / cars; }
};

// Draws demands without sending cars to bays, and checks on each draw the rules that hold whatever
// the odds. One car is used throughout, so a demand left over from the previous draw would show up
// as a second need or a stray order.
Tally Draw(Lot& lot, int cars) {
  lot.Frame();  // places switched on or off take effect
  CarController& car = lot.TakeCar();
  Tally t;
  for (int i = 0; i < cars; ++i) {
    // Cars are numbered from 1, because the VIP rhythm depends on the number.
    lot.dispatcher->ChooseDemand(car, i + 1);
    ++t.cars;
    const int needs = car.disabledPerson + car.electricVehicle + car.needGas;
    EXPECT_LE(needs, 1) << "at most one need";
    if (needs > 0 || car.isVip) {
      EXPECT_FALSE(car.showOrder) << "never a need or VIP and an order";
    }
    if (car.isVip) {
      EXPECT_EQ(needs, 0) << "a VIP car asks nothing";
    }
    t.disabled += car.disabledPerson;
    t.electric += car.electricVehicle;
    t.gas += car.needGas;
    t.vip += car.isVip;
    // A car without an order must have its side and row cleared too, not merely hidden.
    if (!car.showOrder) {
      EXPECT_EQ(car.sideOrder, Side::none);
      EXPECT_EQ(car.rowOrder, -1);
      continue;
    }
    ++t.orders;
    const bool side = car.sideOrder != Side::none;
    const bool row = car.rowOrder != -1;
    EXPECT_TRUE(side || row) << "an order asks for something";
    t.sideAndRow += side && row;
    t.sideOnly += side && !row;
    t.rowOnly += !side && row;
    if (row) t.rows.insert(car.rowOrder);
    if (side) t.sides.insert(car.sideOrder);
  }
  return t;
}

// Sides alternate and rows repeat in a cycle: with both sides and 3 rows, places 0 to 3 become
// LEFT 0, RIGHT 1, LEFT 2 and RIGHT 0. An even number of rows ties each row to one side. `rows`
// must be at least 1.
void PlainPlaces(Lot& lot, int count, bool bothSides, int rows) {
  for (int i = 0; i < count; ++i) lot.Place({.side = bothSides && i % 2 ? Side::RIGHT : Side::LEFT, .row = i % rows});
}

// A lot without VIP cars, so every car may draw a need or an order.
class DemandTest : public ::testing::Test {
 protected:
  DemandTest() {
    lot.Start();
    RemoteVariables::vip_car_freq = 0;
  }

  // The qualified name is needed, because the member hides the free function of the same name.
  Tally Draw(int cars) { return parklot::Draw(lot, cars); }
  void PlainPlaces(int count, bool bothSides, int rows = 1) { parklot::PlainPlaces(lot, count, bothSides, rows); }

  Lot lot;
};

TEST_F(DemandTest, VipCarsFollowTheTunedFrequency) {
  lot.Place({.side = Side::LEFT, .disabled = true});
  lot.Place({.side = Side::RIGHT, .electric = true, .gas = true});
  lot.Frame();
  CarController& car = lot.TakeCar();
  struct Case {
    int freq;
    bool tutorialDone;
    std::set<int> vips;
  };
  // A frequency of 0 or below gives no VIP cars, 1 makes every car one, and an unfinished tutorial
  // overrides a positive frequency.
  const Case cases[] = {
      {0, true, {}}, {1, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {3, true, {3, 6, 9}}, {3, false, {}}, {-3, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    RemoteVariables::vip_car_freq = c.freq;
    Tutorial::SetIsPurchaseTutorialCompleted(c.tutorialDone);
    std::set<int> vips;
    for (int number = 1; number <= 9; ++number) {
      // Each car starts with the opposite of the expected flag, so ChooseDemand has to write it
      // both ways: at frequency 3, car 3 starts false and must turn true, car 4 starts true and
      // must turn false.
      car.isVip = !c.vips.count(number);  // a stale flag must not survive
      lot.dispatcher->ChooseDemand(car, number);
      if (car.isVip) {
        vips.insert(number);
        EXPECT_FALSE(car.disabledPerson || car.electricVehicle || car.needGas || car.showOrder);
      }
    }
    EXPECT_EQ(vips, c.vips);
  }
}

TEST_F(DemandTest, TutorialCarsAskForNothing) {
  lot.Place({.side = Side::LEFT, .disabled = true});
  lot.Place({.side = Side::RIGHT, .electric = true, .gas = true});
  // Everything that could prompt a demand is offered: places for each need, enough places to make
  // an order certain, and a frequency that makes every car VIP. A total of zero can then come only
  // from the tutorial.
  PlainPlaces(40, true, 4);
  Tutorial::SetIsPurchaseTutorialCompleted(false);
  RemoteVariables::vip_car_freq = 1;
  const Tally t = Draw(300);
  EXPECT_EQ(t.vip + t.disabled + t.electric + t.gas + t.orders, 0);
}

TEST_F(DemandTest, NeedsFollowTheirOdds) {
  lot.Place({.side = Side::LEFT, .disabled = true});
  lot.Place({.side = Side::RIGHT, .electric = true});
  lot.Place({.side = Side::LEFT, .gas = true});
  const Tally t = Draw(8000);
  // The shares fit draws made in turn: 10 % disabled, then a fifth of the remaining 90 %, which is
  // 18 %, then a fifth of the remaining 72 %, which is 14.4 %.
  EXPECT_NEAR(t.Share(t.disabled), 0.10, 0.015);
  EXPECT_NEAR(t.Share(t.electric), 0.18, 0.015);
  EXPECT_NEAR(t.Share(t.gas), 0.144, 0.015);
}

TEST_F(DemandTest, ANeedIsDrawnOnlyWhereSomeActivePlaceMeetsIt) {
  // The place itself is not switched off; it is inactive only through its parent, and that must be
  // enough to leave it out.
  GameObject& hiddenSlot = lot.f.scene().CreateObject("Slot");
  hiddenSlot.SetActive(false);
  lot.Place({.disabled = true, .electric = true, .gas = true}, &hiddenSlot);
  lot.Place({.side = Side::LEFT});
  const Tally hidden = Draw(500);
  EXPECT_EQ(hidden.disabled + hidden.electric + hidden.gas, 0) << "a slot not bought yet offers nothing";

  // A taken place still counts: the player must then wait for it to become free.
  ParkingPlace& taken = lot.Place({.disabled = true});
  taken.SetAvailable(false);
  const Tally t = Draw(3000);
  EXPECT_NEAR(t.Share(t.disabled), 0.10, 0.02);
}

TEST_F(DemandTest, TenPlacesGiveAnOrderToThreeCarsInTen) {
  PlainPlaces(10, true, 3);
  const Tally t = Draw(6000);
  // Each active place adds 3 points to the chance in percent, so 10 places give 30. No special
  // places stand here, so no car drops out of the order draw because of a need.
  EXPECT_FLOAT_EQ(lot.dispatcher->chanceToOrder, 30);
  EXPECT_NEAR(t.Share(t.orders), 0.30, 0.02);
  const double orders = t.orders;
  EXPECT_NEAR(t.sideAndRow / orders, 0.30, 0.04);
  EXPECT_NEAR(t.sideOnly / orders, 0.35, 0.04);
  EXPECT_NEAR(t.rowOnly / orders, 0.35, 0.04);
  EXPECT_EQ(t.sides, (std::set<Side>{Side::LEFT, Side::RIGHT}));
  EXPECT_EQ(lot.dispatcher->orderableSides, (std::vector<Side>{Side::LEFT, Side::RIGHT}));
}

TEST_F(DemandTest, ThirtyFourPlacesMakeAnOrderCertain) {
  // 34 places are the fewest that reach certainty at 3 points each: 33 give 99 %, 34 give 102 %.
  PlainPlaces(34, true, 2);
  const Tally t = Draw(500);
  EXPECT_EQ(t.orders, t.cars);
}

TEST_F(DemandTest, AOneSidedLotNeverAsksForASide) {
  PlainPlaces(12, false, 4);
  const Tally t = Draw(4000);
  EXPECT_EQ(lot.dispatcher->orderableSides, std::vector<Side>{Side::LEFT});
  // A draw of side and row loses its side but keeps its row, so it counts as row-only. Hence the
  // 65 %: 30 % for both and 35 % for the row alone.
  EXPECT_EQ(t.sideAndRow + t.sideOnly, 0);
  EXPECT_GT(t.rowOnly, 0);
  // Side-only draws come to nothing, so only 65 % of the 36 % chance is left.
  EXPECT_NEAR(t.Share(t.orders), 0.36 * 0.65, 0.025);
}

// With rows 0 to 3, only 0 to 2 are asked for. A lot with a single row is the exception: row 0 is
// its highest, and it is still asked for.
TEST(RowOrderTest, TheHighestRowIsNeverAskedFor) {
  struct Case {
    int rows;
    std::set<int> asked;
  };
  for (const Case& c : {Case{1, {0}}, Case{4, {0, 1, 2}}}) {
    SCOPED_TRACE(c.rows);
    Lot lot;
    lot.Start();
    RemoteVariables::vip_car_freq = 0;
    PlainPlaces(lot, 12, true, c.rows);
    EXPECT_EQ(Draw(lot, 3000).rows, c.asked);
  }
}

TEST_F(DemandTest, ALotWithoutActivePlacesGivesNoOrder) {
  const Tally t = Draw(2000);
  EXPECT_EQ(t.orders, 0);
  // The chance and the list of sides are checked as well, since both are worked out from the
  // active places and must end up empty without them.
  EXPECT_FLOAT_EQ(lot.dispatcher->chanceToOrder, 0);
  EXPECT_TRUE(lot.dispatcher->orderableSides.empty());
}

// Distance is measured from the dispatcher, not from a car. In the second case the exits lie about
// 36, 5 and 40 units away, so index 1 wins; in the tie both are 5 units away.
TEST(ClosestExitTest, NearestToTheDispatcherFirstOnATie) {
  struct Case {
    const char* name;
    std::vector<glm::vec3> exits;
    int expected;  // index into exits, -1 for none
  };
  // The dispatcher stands at (0, 0, -20).
  const Case cases[] = {
      {"no exits", {}, -1},
      {"the nearer one", {{30, 0, 0}, {0, 0, -25}, {0, 0, 20}}, 1},
      {"a tie goes to the first listed", {{5, 0, -20}, {-5, 0, -20}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lot lot;
    lot.Start();
    std::vector<GameObject*> exits;
    for (const glm::vec3& at : c.exits) exits.push_back(&lot.Exit(at));
    lot.dispatcher->exits = exits;
    EXPECT_EQ(lot.dispatcher->ClosestExit(), c.expected < 0 ? nullptr : exits[static_cast<std::size_t>(c.expected)]);
  }
}

TEST(ClosestExitTest, TheCarLearnsItsWayOutWhenSent) {
  struct Case {
    const char* name;
    bool placeToExit;
    bool lotHasExits;
  };
  const Case cases[] = {
      {"place leads to the exit", true, true},
      {"place leads to the exit, lot has none", true, false},
      {"place backs cars away", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lot lot;
    lot.Start();
    // Stays null when the lot has no exits, so the same expectation at the end covers that case:
    // the car is sent with no exit to head for.
    GameObject* exit = nullptr;
    if (c.lotHasExits) {
      exit = &lot.Exit({20, 0, -20});
      // The first exit is 20 units from the dispatcher and the second about 63, so the first is
      // the one the car must learn.
      lot.dispatcher->exits = {exit, &lot.Exit({60, 0, 0})};
    }
    CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
    ParkingPlace& place = lot.Place({.toExit = c.placeToExit});
    lot.Frame();
    CarController& car = WaitingCar(lot, bay);
    Give(car, {});
    lot.Tap(car);
    lot.Tap(place);
    EXPECT_EQ(car.state, State::moving) << "sent in every case";
    EXPECT_EQ(car.pathfindToExit, c.placeToExit);
    EXPECT_EQ(car.closestExit, c.placeToExit ? exit : nullptr);
  }
}

// The whole road: a car rolls onto the bay, is tapped, sent, parks, pays, and its money
// flies into the counter.
TEST(LotRunTest, ACarArrivesParksAndItsMoneyReachesTheCounter) {
  Lot lot;
  // The starting 20 differs from zero, so the test shows that the price is added to the money and
  // does not replace it.
  lot.Start({.level = 0, .area = 0, .purchaseTutorialDone = true, .money = 20});
  RemoteVariables::vip_car_freq = 0;
  CarStandingPoint& bay = lot.Bay(0, {0, 0, 0});
  ParkingPlace& place = lot.Place({.at = {6, 0, 14}});
  lot.Frame();

  // The car keeps the demand it drew. The only place is on LEFT row 0, so row 0 is the only order
  // that can come up, and the place meets it.
  CarController& car = WaitingCar(lot, bay);
  lot.Tap(car);
  lot.Tap(place);
  ASSERT_EQ(car.state, State::moving);
  // Copied now, because the car goes on to finish its visit and return to the pool before the
  // price is compared.
  const float price = car.currentParkPrice;
  EXPECT_GE(price, 55) << "50 and a tenth for the first area";

  ASSERT_TRUE(lot.RunUntil([&] { return car.IsParked(); }, 15));
  EXPECT_LT(glm::distance(car.gameObject().position(), place.parkTarget->position()), 0.5f);
  EXPECT_EQ(lot.Played(testing::kCarParked), 1);
  ASSERT_TRUE(lot.RunUntil([&] { return car.state == State::completed; }, 28));
  EXPECT_TRUE(place.IsAvailable);
  EXPECT_FLOAT_EQ(GameManager::Experience(), 1);
  EXPECT_FLOAT_EQ(lot.manager->Money(), 20) << "credited only when the money lands";

  // Waits for any change, not for the expected sum, so a wrong amount fails in the next check with
  // its value shown.
  ASSERT_TRUE(lot.RunUntil([&] { return lot.manager->Money() != 20; }, 3));
  EXPECT_FLOAT_EQ(lot.manager->Money(), 20 + price);
  // The label is checked separately from the balance, because it counts up to the new sum over
  // several frames.
  EXPECT_TRUE(lot.RunUntil([&] { return lot.hud->txtMoney->text == FormatMoney(20 + price); }, 0.5f))
      << "the counter ticks up to the new money";
  EXPECT_TRUE(lot.RunUntil([&] { return !car.gameObject().activeSelf(); }, 3)) << "back in the pool";
}

}  // namespace
}  // namespace parklot
