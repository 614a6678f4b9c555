// Footprints on the ground and how deep two of them overlap.

#include "platform/footprint.h"

#include "platform/fixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace parklot {
namespace {

TEST(FootprintTest, OverlapDepthIsTheShortestPushApart) {
  struct Case {
    const char* what;
    GroundRect a, b;
    float depth;
  };
  // A rectangle here is centre, half extents and heading in degrees, so this car spans x -1 to 1
  // and y -2 to 2. A neighbour at x 1.75 starts at 0.75, which makes the depth 0.25. A half-unit
  // square turned by 45 degrees reaches 0.70711 from its centre, so at x 1.5 its corner comes to
  // 0.793, about 0.207 inside. In the same place the cars part sooner across their width of 2 than
  // along their length of 4.
  const GroundRect car{{0, 0}, {1, 2}, 0};
  const Case cases[] = {
      {"side by side with a gap", car, {{2.5f, 0}, {1, 2}, 0}, 0},
      {"edges touching", car, {{2, 0}, {1, 2}, 0}, 0},
      {"a quarter unit into the side", car, {{1.75f, 0}, {1, 2}, 0}, 0.25f},
      {"nose to tail, half a unit deep", car, {{0, 3.5f}, {1, 2}, 0}, 0.5f},
      // Their bounding boxes overlap, the turned rectangle itself stays clear.
      {"turned beside the corner", car, {{1.6f, 2.6f}, {0.5f, 0.5f}, 45}, 0},
      {"turned, its corner in", car, {{1.5f, 0}, {0.5f, 0.5f}, 45}, 1 - (1.5f - 0.70711f)},
      {"the same place", car, car, 2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(OverlapDepth(c.a, c.b), c.depth, 1e-3f) << c.what;
    // The depth must not depend on which rectangle is asked about first, so each row is checked
    // both ways.
    EXPECT_NEAR(OverlapDepth(c.b, c.a), c.depth, 1e-3f) << c.what << " (the other way round)";
  }
}

TEST(FootprintTest, FollowsItsObjectsPositionAndTurn) {
  testing::HostFixture f;
  GameObject& car = f.scene().CreateObject("car");
  car.SetPosition({3, 0.5f, 4});
  car.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  auto& footprint = car.AddComponent<Footprint>();
  footprint.offset = {0, 0.5f};  // the body sits half a unit ahead of the object's origin
  footprint.half = {1, 2};
  // Ground y is world z, and the object's height of 0.5 plays no part. The quarter turn swings the
  // half unit ahead onto +x, so the centre is 3 + 0.5 = 3.5 by 4.
  const GroundRect rect = footprint.Now();
  EXPECT_NEAR(rect.heading, 90, 1e-3f);
  EXPECT_NEAR(rect.center.x, 3.5f, 1e-4f) << "facing +x, ahead is +x";
  EXPECT_NEAR(rect.center.y, 4, 1e-4f);
  EXPECT_EQ(rect.Outside({5.4f, 4.9f}), 0) << "inside: 1.9 along, 0.9 across";
  EXPECT_NEAR(rect.Outside({3.5f, 6}), 1, 1e-4f) << "one unit off its left side";
}

// Where it lies is kept between looks: every change of what it hangs on must show.
TEST(FootprintTest, FollowsMovesAboveItsObjectAndChangesOfItsSize) {
  testing::HostFixture f;
  GameObject& lot = f.scene().CreateObject("lot");
  GameObject& car = f.scene().CreateObject("car", &lot);
  auto& footprint = car.AddComponent<Footprint>();
  footprint.half = {1, 2};
  // The shape with its axes is kept apart from the rectangle: each look goes to it first.
  EXPECT_NEAR(footprint.NowShape().rect.center.x, 0, 1e-5f);
  EXPECT_NEAR(footprint.Now().center.x, 0, 1e-5f);
  lot.SetLocalPosition({3, 0, 0});
  EXPECT_NEAR(footprint.NowShape().rect.center.x, 3, 1e-5f) << "the lot moved";
  EXPECT_NEAR(footprint.Now().center.x, 3, 1e-5f) << "the lot moved";
  lot.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  EXPECT_NEAR(footprint.NowShape().rect.heading, 90, 1e-3f) << "the lot turned";
  EXPECT_NEAR(footprint.NowShape().forward.x, 1, 1e-5f) << "the axes follow the turn";
  footprint.half = {0.5f, 1};
  EXPECT_EQ(footprint.NowShape().rect.half, glm::vec2(0.5f, 1)) << "a smaller car";
  EXPECT_NEAR(footprint.NowShape().reach, glm::length(glm::vec2(0.5f, 1)), 1e-6f) << "a smaller car";
  EXPECT_EQ(footprint.Now().half, glm::vec2(0.5f, 1)) << "a smaller car";
  footprint.offset = {0, 1};
  EXPECT_NEAR(footprint.NowShape().rect.center.x, 4, 1e-5f) << "the body a unit ahead, facing +x";
  EXPECT_NEAR(footprint.Now().center.x, 4, 1e-5f) << "the body a unit ahead, facing +x";
}

}  // namespace
}  // namespace parklot

namespace parklot {
namespace {

TEST(FootprintTest, GroundClearOfOneAreaAnswersAsTheListOfIt) {
  testing::HostFixture f;
  auto place = [&](const char* name, glm::vec3 at) -> GameObject& {
    GameObject& car = f.scene().CreateObject(name);
    car.SetPosition(at);
    car.AddComponent<Footprint>().half = {1, 2};
    return car;
  };
  GameObject& parked = place("parked", {0, 0, 0});
  GameObject& leaving = place("leaving", {10, 0, 0});
  leaving.GetComponent<Footprint>()->AddClaim({{10, -5}, {1, 2}, 0});  // the lane behind it
  GameObject& away = place("away", {30, 0, 0});
  away.SetActive(false);
  f.Frame();

  struct Case {
    const char* what;
    GroundRect area;
    const GameObject* except;
    bool clear;
  };
  const Case cases[] = {
      {"open ground", {{5, 0}, {1, 1}, 0}, nullptr, true},
      {"over a parked car", {{0, 1}, {1, 1}, 0}, nullptr, false},
      {"over that car, asked for by itself", {{0, 1}, {1, 1}, 0}, &parked, true},
      {"over what another car claims", {{10, -5}, {1, 1}, 0}, nullptr, false},
      {"over a car switched off", {{30, 0}, {1, 1}, 0}, nullptr, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroundClear(f.scene(), c.area, c.except), c.clear) << c.what;
    EXPECT_EQ(GroundClear(f.scene(), std::vector<GroundRect>{c.area}, c.except), c.clear) << c.what << " (as a list)";
  }
}

}  // namespace
}  // namespace parklot

namespace parklot {
namespace {

// The circle kept round a claim must follow every change of it: a stale circle would pass
// over a claim that has moved onto the area tested.
TEST(FootprintTest, AClaimBlocksWhereItLiesAfterEachChange) {
  testing::HostFixture f;
  GameObject& car = f.scene().CreateObject("backing");
  car.SetPosition({0, 0, 0});
  auto& footprint = car.AddComponent<Footprint>();
  footprint.half = {1, 2};
  f.Frame();
  const GroundRect near_lane{{20, 0}, {1, 1}, 0};
  const GroundRect far_lane{{40, 0}, {1, 1}, 0};
  const auto clear = [&](const GroundRect& area) { return GroundClear(f.scene(), area, nullptr); };

  EXPECT_TRUE(clear(near_lane)) << "nothing claimed yet";
  footprint.AddClaim({{20, 0}, {1, 2}, 0});
  EXPECT_FALSE(clear(near_lane)) << "a claim added";
  EXPECT_TRUE(clear(far_lane));
  // Claimed step by step, as a car backing away claims its way: the circle grows with it.
  for (float x = 22; x <= 40; x += 2) footprint.AddClaim({{x, 0}, {1, 2}, 0});
  EXPECT_FALSE(clear(far_lane)) << "the claim grown to the far lane";
  footprint.ClearClaim();
  EXPECT_TRUE(clear(near_lane)) << "the claim let go";
  EXPECT_TRUE(clear(far_lane)) << "the claim let go";
  footprint.AddClaim({{40, 0}, {1, 2}, 0});
  EXPECT_FALSE(clear(far_lane)) << "claimed again elsewhere";
  EXPECT_TRUE(clear(near_lane));

  // The same rectangle turned: only its axes tell the two apart.
  const GroundRect beside{{24, 0}, {0.5f, 0.5f}, 0};
  footprint.ClearClaim();
  footprint.AddClaim({{20, 0}, {0.5f, 5}, 0});
  EXPECT_TRUE(clear(beside)) << "a long claim along z";
  footprint.ClearClaim();
  footprint.AddClaim({{20, 0}, {0.5f, 5}, 90});
  EXPECT_FALSE(clear(beside)) << "the same claim along x";
}

}  // namespace
}  // namespace parklot

namespace parklot {
namespace {

// The list is gathered at a frame's first look and holds for that frame; a later frame must
// see every change made since, and a new scene only its own footprints.
TEST(FootprintTest, ActiveFootprintsFollowChangesFromOneFrameToTheNext) {
  testing::HostFixture f;
  auto add = [&](const char* name, GameObject* parent = nullptr) -> Footprint& {
    return f.scene().CreateObject(name, parent).AddComponent<Footprint>();
  };
  using List = std::vector<const Footprint*>;
  GameObject& row = f.scene().CreateObject("row");
  Footprint& a = add("a");
  Footprint& b = add("b", &row);
  EXPECT_EQ(ActiveFootprints(f.scene()), (List{&a, &b}));
  b.SetEnabled(false);
  EXPECT_EQ(ActiveFootprints(f.scene()), (List{&a, &b})) << "within the frame, as it began";

  Footprint* c = nullptr;
  Footprint* d = nullptr;
  struct Change {
    const char* what;
    std::function<void()> make;
    std::function<List()> expected;
  };
  const std::vector<Change> changes = {
      {"b disabled", [] {}, [&] { return List{&a}; }},
      {"nothing", [] {}, [&] { return List{&a}; }},
      {"b enabled", [&] { b.SetEnabled(true); }, [&] { return List{&a, &b}; }},
      {"b's row switched off", [&] { row.SetActive(false); }, [&] { return List{&a}; }},
      {"c made on the row", [&] { c = &add("c", &row); }, [&] { return List{&a}; }},
      {"the row switched on", [&] { row.SetActive(true); }, [&] { return List{&a, &b, c}; }},
      {"a destroyed", [&] { f.scene().Destroy(a.gameObject()); }, [&] { return List{&b, c}; }},
      {"d made", [&] { d = &add("d"); }, [&] { return List{&b, c, d}; }},
      {"c moved onto b", [&] { c->gameObject().SetParent(&b.gameObject()); }, [&] { return List{&b, c, d}; }},
      {"b switched off, c with it", [&] { b.gameObject().SetActive(false); }, [&] { return List{d}; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    f.Frame();
    EXPECT_EQ(ActiveFootprints(f.scene()), change.expected());
  }
}

TEST(FootprintTest, ActiveFootprintsOfANewSceneAreItsOwn) {
  // A scene made after another may stand where it stood, in a frame of the same number.
  for (int cars = 1; cars <= 2; ++cars) {
    testing::HostFixture f;
    std::vector<const Footprint*> made;
    for (int i = 0; i < cars; ++i) made.push_back(&f.scene().CreateObject("car").AddComponent<Footprint>());
    EXPECT_EQ(ActiveFootprints(f.scene()), made) << cars << " car(s)";
  }
}

}  // namespace
}  // namespace parklot

namespace parklot {
namespace {

// The cheap test from centres and half sizes decides most pairs itself, both ways; where it
// does, it must agree with the test from the corners, also at a hair's breadth either side.
TEST(FootprintTest, OverlapsAgreesWithTheCornersNearTheEdge) {
  const GroundRect car{{3, -7}, {1, 2.3f}, 30};
  const GroundShape base(car);
  for (const float heading : {0.0f, 30.0f, 45.0f, 89.0f, 120.0f, 211.0f}) {
    for (const float gap : {-0.01f, -0.002f, -0.0005f, 0.0f, 0.0005f, 0.002f, 0.01f}) {
      for (const float along : {-3.0f, -1.2f, 0.0f, 0.7f, 2.5f}) {
        // Beside the car's right side, `gap` from it (less than 0: that far into it).
        GroundRect other{{0, 0}, {0.8f, 1.9f}, heading};
        const GroundShape turned(other);
        const float across = other.half.x * std::abs(glm::dot(turned.right, base.right)) +
                             other.half.y * std::abs(glm::dot(turned.forward, base.right));
        other.center = car.center + base.right * (car.half.x + across + gap) + base.forward * along;
        const bool corners = OverlapDepth(car, other) > 0;
        const std::string what = "heading " + std::to_string(heading) + " gap " + std::to_string(gap) + " along " +
                                 std::to_string(along);
        EXPECT_EQ(Overlaps(base, GroundShape(other)), corners) << what;
        EXPECT_EQ(Overlaps(GroundShape(other), base), corners) << what << " (the other way round)";
      }
    }
  }
  EXPECT_TRUE(Overlaps(base, GroundShape(GroundRect{car.center, {0.5f, 0.5f}, 10}))) << "well inside";
  EXPECT_TRUE(Overlaps(base, base)) << "the same place";
}

}  // namespace
}  // namespace parklot

namespace parklot {
namespace {

// The point a crossing was last found at is only where to look first: whatever it holds,
// the answer is the one of the whole span.
TEST(FootprintTest, WantsBetweenAnswersTheSameWhateverItsHint) {
  testing::HostFixture f;
  GameObject& car = f.scene().CreateObject("driving");
  auto& footprint = car.AddComponent<Footprint>();
  footprint.half = {1, 2};
  const auto lay = [&](float z) {
    footprint.ClearRoute();
    for (float x = 0; x <= 40; x += 0.5f) footprint.route.push_back({{x, z}, {1, 2}, 90});
  };
  lay(0);
  const std::size_t n = footprint.route.size();
  const GroundShape crossing(GroundRect{{20, 0}, {1, 3}, 0});
  const GroundShape beside(GroundRect{{20, 10}, {1, 3}, 0});
  std::size_t found = 0;
  ASSERT_TRUE(footprint.WantsBetween(crossing, 0, n, found));
  ASSERT_GT(found, 0u);
  ASSERT_LT(found, n);

  struct Case {
    const char* what;
    const GroundShape& area;
    std::size_t from;
    std::size_t hint;
    bool wants;
  };
  const Case cases[] = {
      {"the crossing, looked for where it was found", crossing, 0, found, true},
      {"the crossing, looked for at the start", crossing, 0, 0, true},
      {"the crossing, hint past the route's end", crossing, 0, n + 5, true},
      {"an area beside the route, hint at the crossing", beside, 0, found, false},
      {"the crossing, driven past it already", crossing, 60, found, false},
  };
  for (const Case& c : cases) {
    std::size_t hint = c.hint;
    EXPECT_EQ(footprint.WantsBetween(c.area, c.from, n, hint), c.wants) << c.what;
    EXPECT_EQ(footprint.WantsBetween(c.area, c.from, n), c.wants) << c.what << " (without a hint)";
  }
  // A hint from the route before: the new one lies elsewhere.
  lay(10);
  std::size_t hint = found;
  EXPECT_FALSE(footprint.WantsBetween(crossing, 0, footprint.route.size(), hint)) << "the route laid again beside";
  hint = found;
  EXPECT_TRUE(footprint.WantsBetween(beside, 0, footprint.route.size(), hint)) << "the route laid again across";
}

// The held part of a route blocks as its points do, and what lies still to come is wanted as
// its points are, wherever the hold and the passed part stand and after the route is laid
// again: the circles the tests pass over ground with must follow each.
TEST(FootprintTest, HeldAndWantedGroundFollowTheHoldAndTheRoute) {
  testing::HostFixture f;
  GameObject& car = f.scene().CreateObject("driving");
  car.SetPosition({-500, 0, -500});  // its body far from everything tested
  auto& footprint = car.AddComponent<Footprint>();
  footprint.half = {1, 2};
  const auto lay = [&](float z) {
    footprint.ClearRoute();
    for (float x = 0; x <= 40; x += 0.5f) footprint.route.push_back({{x, z}, {1, 2}, 90});
  };
  const auto touches = [&](const GroundRect& area, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < std::min(to, footprint.route.size()); ++i) {
      if (OverlapDepth(area, footprint.route[i]) > 0) return true;
    }
    return false;
  };
  // Along the route and beside it, clear of every edge.
  std::vector<GroundRect> areas;
  for (float x = -3.3f; x <= 43; x += 2.7f) {
    for (const float z : {0.1f, 2.9f, 4.3f, 30.2f, 33.7f}) areas.push_back({{x, z}, {0.6f, 0.6f}, 30});
  }
  struct Hold {
    float z;  // where the route is laid
    std::size_t passed, held;
  };
  const Hold holds[] = {{0, 0, 10}, {30, 0, 10}, {0, 0, 40}, {0, 35, 60}, {0, 70, 81}, {30, 20, 50}, {0, 5, 5}};
  std::size_t blocked = 0, wanted = 0;
  for (const Hold& h : holds) {
    lay(h.z);
    const GroundShape now = footprint.NowShape();
    // Held step by step, as a car moving on holds its way.
    footprint.routeHeld = 0;
    for (std::size_t held = 1; held <= h.held; ++held) {
      footprint.routeHeld = held;
      footprint.routePassed = std::min(h.passed, held);
      (void)footprint.Blocks(areas.front());
      (void)footprint.WantsAtAll(areas.front());
    }
    for (const GroundRect& area : areas) {
      const std::string what = "route at z " + std::to_string(h.z) + ", held [" + std::to_string(h.passed) + ", " +
                               std::to_string(h.held) + "), area at " + std::to_string(area.center.x) + ", " +
                               std::to_string(area.center.y);
      const bool blocks = touches(area, h.passed, h.held);
      EXPECT_EQ(footprint.Blocks(area), blocks) << what;
      if (blocks) {
        EXPECT_TRUE(footprint.Reaches(area.center, glm::length(area.half), now)) << what;
      }
      const bool wants = touches(area, h.held, footprint.route.size());
      EXPECT_EQ(footprint.WantsAtAll(area), wants) << what;
      std::size_t from = 0, to = 0;
      if (wants) {
        ASSERT_TRUE(footprint.MayWant(area.center, glm::length(area.half), from, to)) << what;
        EXPECT_TRUE(footprint.WantsBetween(GroundShape(area), from, to)) << what;
      }
      blocked += blocks ? 1 : 0;
      wanted += wants ? 1 : 0;
    }
  }
  EXPECT_GT(blocked, 20u) << "the cases cover held ground";
  EXPECT_GT(wanted, 20u) << "the cases cover ground still to come";
}

}  // namespace
}  // namespace parklot
