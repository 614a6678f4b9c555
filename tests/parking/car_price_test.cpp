// The whole price rule of a car as one table: park price and the area's share, each demand's
// increment, the VIP extra, the boost's rounded bonus and the tutorial's flat price.

#include "parking/car_price.h"

#include <gtest/gtest.h>

namespace parklot::car_price {
namespace {

TEST(CarPrice, FollowsAreaDemandsVipBoostAndTutorial) {
  struct Case {
    const char* name;
    Demands demands;
    Conditions conditions;
    // The whole amount, with the bonus already inside it: 55 with a half boost earns 27.5, rounded
    // to 28, so price is 83 and bonus is 28.
    float price;
    float bonus;
  };
  // Park price 50 plus a tenth for area 0 makes 55, the base of many rows below. Area 2 adds three
  // tenths, 15, so its row with a side and a row is 50 + 15 + 35 = 100, which the 100 percent
  // boost doubles. A share ending in a half goes to the even number: 2.5 becomes 2 and 3.5 becomes
  // 4.
  const Conditions plain{.parkPrice = 50, .area = 0, .boostPercent = 100, .vipAdditionalPrice = 200};
  // Takes the conditions by value, so a row changes its own copy and plain stays the same for the
  // rows after it.
  const auto with = [](Conditions c, auto change) {
    change(c);
    return c;
  };
  const Case cases[] = {
      {"a tenth for the first area, half down to even", {}, with(plain, [](Conditions& c) { c.parkPrice = 25; }), 27,
       0},
      {"a half up to even", {}, with(plain, [](Conditions& c) { c.parkPrice = 35; }), 39, 0},
      {"third area, side and row", {.showOrder = true, .side = Side::LEFT, .row = 1},
       with(plain, [](Conditions& c) { c.area = 2; }), 100, 0},
      {"the same with the boost", {.showOrder = true, .side = Side::LEFT, .row = 1},
       with(plain, [](Conditions& c) { c.area = 2, c.boostActive = true; }), 200, 100},
      {"row only", {.showOrder = true, .row = 0}, plain, 75, 0},
      {"side only", {.showOrder = true, .side = Side::RIGHT}, plain, 70, 0},
      {"an order not shown adds nothing", {.showOrder = false, .side = Side::LEFT, .row = 2}, plain, 55, 0},
      {"disabled", {.disabled = true}, plain, 65, 0},
      {"electric", {.electric = true}, plain, 90, 0},
      {"gas", {.gas = true}, plain, 110, 0},
      {"every demand at once", {.disabled = true, .electric = true, .gas = true, .showOrder = true, .side = Side::LEFT,
                                .row = 0},
       plain, 190, 0},
      {"VIP pays the tuned extra", {.vip = true}, plain, 255, 0},
      {"a tuned VIP extra", {.vip = true}, with(plain, [](Conditions& c) { c.vipAdditionalPrice = 350; }), 405, 0},
      {"a half boost rounds its bonus", {}, with(plain, [](Conditions& c) { c.boostActive = true, c.boostPercent = 50; }),
       83, 28},
      {"a boost on the VIP price", {.vip = true}, with(plain, [](Conditions& c) { c.boostActive = true; }), 510, 255},
      {"tutorial: 50 whatever the demand, VIP and boost", {.gas = true, .vip = true},
       with(plain, [](Conditions& c) { c.parkPrice = 80, c.area = 3, c.boostActive = true, c.purchaseTutorialDone = false; }),
       50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Price price = PriceOf(c.demands, c.conditions);
    EXPECT_FLOAT_EQ(price.price, c.price);
    EXPECT_FLOAT_EQ(price.bonus, c.bonus);
  }
}

TEST(CarPrice, EachDemandsIncrement) {
  EXPECT_EQ(DisabledIncrement(true), 10);
  EXPECT_EQ(ElectricIncrement(true), 35);
  EXPECT_EQ(GasIncrement(true), 55);
  EXPECT_EQ(VipIncrement(true, 200), 200);
  // A demand the car doesn't have adds nothing, even when a VIP extra of 200 is tuned.
  for (int none : {DisabledIncrement(false), ElectricIncrement(false), GasIncrement(false), VipIncrement(false, 200)}) {
    EXPECT_EQ(none, 0);
  }
  struct Order {
    bool show;
    Side side;
    int row;
    int increment;
  };
  // Side and row are charged separately, 15 for a side and 20 for a row, so right with row 0 gives
  // 35. Row 0 is a real row and pays the same as row 2, while -1 means no row. An order that isn't
  // shown gives 0 whatever it asks for.
  for (const Order& o : {Order{true, Side::none, 2, 20}, Order{true, Side::LEFT, -1, 15}, Order{true, Side::RIGHT, 0, 35},
                         Order{true, Side::none, -1, 0}, Order{false, Side::LEFT, 2, 0}}) {
    EXPECT_EQ(OrderIncrement(o.show, o.side, o.row), o.increment) << SideName(o.side) << " row " << o.row;
  }
}

}  // namespace
}  // namespace parklot::car_price
