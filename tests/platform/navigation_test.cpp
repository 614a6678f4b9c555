// The navigation mesh on a small L-shaped lot: paths, area masks, snapping and bad ground.

#include "platform/navigation.h"

#include "platform/job_pool.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace parklot {
namespace {

// An L of two lanes six wide around a square of grass in its inner corner, and an island of
// ground that no lane reaches:
//
//   z 30 +--+
//        |B |
//     20 |  +--------+
//        |  | grass  |
//      6 |  +--------+-----------+      +------+
//        | A                     |      |island|
//      0 +-----------------------+      +------+
//        0  6        20          30     40     50  x
std::vector<NavArea> Lot() {
  // The place in this list is the area's index and so its bit in a mask: lane_a is bit 0, lane_b
  // bit 1, grass bit 2 and island bit 3. Reordering the entries would break the mask constants
  // below and the index test.
  std::vector<NavArea> areas(4);
  areas[0].name = "lane_a";
  areas[0].AddRectangle({0, 0}, {30, 6});
  areas[1].name = "lane_b";
  areas[1].AddRectangle({0, 6}, {6, 30});
  areas[2].name = "grass";
  // The grass shares the edge z = 6 with lane A and the edge x = 6 with lane B, so a search
  // allowed onto it can cut from one lane to the other. The island starts ten units past the end
  // of lane A, so no mask joins it to the rest.
  areas[2].AddRectangle({6, 6}, {20, 20});
  areas[3].name = "island";
  areas[3].AddRectangle({40, 0}, {50, 6});
  return areas;
}

// Bits follow the order in Lot(): the lanes give 0b011 = 3 and the grass 0b100 = 4.
constexpr int kLanes = (1 << 0) | (1 << 1);
constexpr int kGrass = 1 << 2;

// Adds up the straight legs. A list of no corners or of one corner has no legs and measures 0.
float Length(const std::vector<glm::vec3>& corners) {
  float total = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
  return total;
}

// Works on the ground plane only and ignores height. The bounds are inclusive because a path along
// the lanes turns right at (6, 6), which must still count as inside.
bool InsideLanes(const glm::vec3& p) {
  const bool a = p.x >= 0 && p.x <= 30 && p.z >= 0 && p.z <= 6;
  const bool b = p.x >= 0 && p.x <= 6 && p.z >= 0 && p.z <= 30;
  return a || b;
}

// Builds the L afresh with default settings for each test. A fatal failure in SetUp keeps the test
// body from running, so the tests can take a built mesh for granted.
class NavMeshTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mesh.Build(Lot())) << mesh.BuildError(); }
  NavMesh mesh;
};

TEST_F(NavMeshTest, AreasAreNumberedInListedOrder) {
  EXPECT_EQ(mesh.AreaIndex("lane_a"), 0);
  EXPECT_EQ(mesh.AreaIndex("lane_b"), 1);
  EXPECT_EQ(mesh.AreaIndex("grass"), 2);
  EXPECT_EQ(mesh.AreaIndex("island"), 3);
  // Unknown names give -1. The match is exact: an empty name, a name differing only in case and
  // the word "AllAreas" are all unknown.
  EXPECT_EQ(mesh.AreaIndex("AllAreas"), -1);
  EXPECT_EQ(mesh.AreaIndex(""), -1);
  EXPECT_EQ(mesh.AreaIndex("Lane_a"), -1);
}

// Corners written into a kept list are the path's own: what the list held before is gone,
// and a failed search leaves it empty.
TEST_F(NavMeshTest, APathIntoAKeptListIsThePathItself) {
  // Seven stale entries are more than the three corners of this path, so anything left over from
  // the old contents would show up in the comparison.
  std::vector<glm::vec3> kept(7, glm::vec3(99));
  const NavPath path = mesh.CalculatePath({25, 0, 3}, {3, 0, 25}, kLanes);
  EXPECT_EQ(mesh.CalculatePath({25, 0, 3}, {3, 0, 25}, kLanes, kept), path.status);
  EXPECT_EQ(kept, path.corners);
  // An empty mask makes the search fail while the list still holds the corners of the previous
  // path, so the check below proves that a failure clears it.
  EXPECT_EQ(mesh.CalculatePath({25, 0, 3}, {3, 0, 25}, 0, kept), NavPathStatus::Failed);
  EXPECT_TRUE(kept.empty());
}

TEST_F(NavMeshTest, PathOnTheLanesGoesRoundTheInnerCorner) {
  const NavPath path = mesh.CalculatePath({25, 0, 3}, {3, 0, 25}, kLanes);
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  // Start, the inner corner of the L, and the goal.
  ASSERT_EQ(path.corners.size(), 3u);
  EXPECT_NEAR(glm::distance(path.corners.front(), glm::vec3(25, 0, 3)), 0, 0.05f);
  EXPECT_NEAR(glm::distance(path.corners.back(), glm::vec3(3, 0, 25)), 0, 0.05f);
  // The turn is at the corner of the grass: a masked-out area is ground all the same, so the
  // agent radius is not kept from it.
  EXPECT_NEAR(path.corners[1].x, 6, 0.3f);
  EXPECT_NEAR(path.corners[1].z, 6, 0.3f);
  // Each corner must lie on ground the mask allows, not merely near the expected coordinates. The
  // tight search distance of 0.05 keeps the sample from snapping to some other place.
  for (const glm::vec3& corner : path.corners) {
    const auto on_mesh = mesh.SamplePosition(corner, 0.05f, kLanes);
    ASSERT_TRUE(on_mesh.has_value()) << corner.x << ", " << corner.z;
    EXPECT_NEAR(corner.y, 0, 0.02f);
  }
  // Good corners do not prove good legs, since a leg could still cut across the grass between
  // them. Each leg is therefore sampled at about twenty points.
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    for (float t = 0; t <= 1; t += 0.05f) {
      const glm::vec3 p = glm::mix(path.corners[i - 1], path.corners[i], t);
      EXPECT_TRUE(InsideLanes(p)) << "leaves the lanes at " << p.x << ", " << p.z;
    }
  }
}

TEST_F(NavMeshTest, AreaMaskDecidesTheWay) {
  const glm::vec3 from{25, 0, 3};
  const glm::vec3 to{3, 0, 25};
  const NavPath around = mesh.CalculatePath(from, to, kLanes);
  const NavPath across = mesh.CalculatePath(from, to, NavMesh::kAllAreas);
  ASSERT_EQ(around.status, NavPathStatus::Complete);
  ASSERT_EQ(across.status, NavPathStatus::Complete);
  // Over the grass the way is shorter and passes through the grass square.
  EXPECT_LT(Length(across.corners), Length(around.corners) - 2);
  // The midpoint of each leg is enough here: the long leg runs from near (20, 6) to near (6, 20),
  // and its middle, about (13, 13), is well inside the grass.
  bool crosses_grass = false;
  for (std::size_t i = 1; i < across.corners.size(); ++i) {
    const glm::vec3 mid = (across.corners[i - 1] + across.corners[i]) * 0.5f;
    crosses_grass = crosses_grass || !InsideLanes(mid);
  }
  EXPECT_TRUE(crosses_grass);

  struct Case {
    const char* what;
    int mask;
  };
  // Each mask fails for its own reason: the ends are off the allowed area, no bit is set, or the
  // set bit belongs to no area. A failed path has no corners and found() is false, unlike a
  // partial one.
  for (const Case& c : {Case{"grass only: the ends are not on it", kGrass}, Case{"no area at all", 0},
                        Case{"only areas the mesh does not have", 1 << 20}}) {
    const NavPath none = mesh.CalculatePath(from, to, c.mask);
    EXPECT_EQ(none.status, NavPathStatus::Failed) << c.what;
    EXPECT_TRUE(none.corners.empty()) << c.what;
    EXPECT_FALSE(none.found()) << c.what;
  }
}

TEST_F(NavMeshTest, UnreachableGoalGivesAPartialPathToTheNearestPoint) {
  // The mask includes the island, so it is the gap in the ground from x = 30 to x = 40 that stops
  // the path, not the mask.
  const NavPath path = mesh.CalculatePath({3, 0, 3}, {45, 0, 3}, NavMesh::kAllAreas);
  ASSERT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_GE(path.corners.size(), 2u);
  // A partial path still counts as found, so a caller that needs to arrive has to look at the
  // status as well.
  EXPECT_TRUE(path.found());
  // The end of lane A, short of its edge by the agent radius.
  EXPECT_NEAR(path.corners.back().x, 29.5f, 0.3f);
  EXPECT_LT(path.corners.back().x, 40);
}

TEST_F(NavMeshTest, SamplePositionSnapsWithinTheDistanceOnly) {
  struct Case {
    const char* what;
    glm::vec3 point;
    float maxDistance;
    int mask;
    bool found;
    glm::vec3 expected;
  };
  // The kept edge of lane A is at z = 0.5, the agent radius in from the border. From z = -1 that
  // is 1.5 away: within 2, but not within 1. From (12, 7) the lane is 1 away, from (12, 12) it is
  // 6 away. Where nothing is to be found, the expected point is left empty and not read.
  const Case cases[] = {
      {"on the mesh stays put", {10, 0, 3}, 0.5f, NavMesh::kAllAreas, true, {10, 0, 3}},
      {"above the mesh drops onto it", {10, 1.5f, 3}, 2, NavMesh::kAllAreas, true, {10, 0, 3}},
      {"beside lane A snaps to its kept edge", {10, 0, -1}, 2, NavMesh::kAllAreas, true, {10, 0, 0.5f}},
      {"beside lane A but too far", {10, 0, -1}, 1, NavMesh::kAllAreas, false, {}},
      {"on grass, grass masked out, snaps to lane A", {12, 0, 7}, 2, kLanes, true, {12, 0, 6}},
      {"on grass, grass masked out, lanes too far", {12, 0, 12}, 2, kLanes, false, {}},
      {"no area in the mask", {10, 0, 3}, 5, 0, false, {}},
      {"negative distance", {10, 0, 3}, -1, NavMesh::kAllAreas, false, {}},
      {"not a number", {std::nanf(""), 0, 3}, 5, NavMesh::kAllAreas, false, {}},
  };
  for (const Case& c : cases) {
    const auto hit = mesh.SamplePosition(c.point, c.maxDistance, c.mask);
    ASSERT_EQ(hit.has_value(), c.found) << c.what;
    if (!hit) continue;
    // The limit applies to the full distance in space, height included: the point 1.5 above the
    // mesh uses up 1.5 of its 2.
    EXPECT_LE(glm::distance(*hit, c.point), c.maxDistance) << c.what;
    EXPECT_NEAR(hit->x, c.expected.x, 0.3f) << c.what;
    EXPECT_NEAR(hit->y, c.expected.y, 0.02f) << c.what;
    EXPECT_NEAR(hit->z, c.expected.z, 0.3f) << c.what;
  }
}

TEST_F(NavMeshTest, QueriesFromJobsOnManyThreadsAnswerAsTheMeshsOwnThread) {
  // Each job's thread searches with a query of its own; a mesh built again (here: other
  // ground) must not be searched with a query made for the old one.
  struct Ask {
    glm::vec3 from, to;
    int mask;
  };
  // The results are compared with each other and not with fixed values, so the list can mix long
  // and short ways, both directions, and a goal on the island that the lane mask leaves out.
  const std::vector<Ask> asks = {{{2, 0, 2}, {3, 0, 28}, kLanes},  {{28, 0, 3}, {3, 0, 28}, kLanes},
                                 {{2, 0, 2}, {45, 0, 3}, kLanes},  {{10, 0, 10}, {28, 0, 3}, kLanes | kGrass},
                                 {{28, 0, 3}, {2, 0, 2}, kLanes},  {{3, 0, 25}, {25, 0, 3}, NavMesh::kAllAreas}};
  // One pool serves both rounds, so threads that searched the first mesh can come back to the
  // rebuilt one.
  JobPool pool(4);
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      std::vector<NavArea> wider = Lot();
      // A second rectangle in the same area closes the gap up to the island's edge at x = 40. The
      // areas keep their indices, so the masks in the asks stay valid.
      wider[0].AddRectangle({30, 0}, {40, 6});  // the island is reached now
      ASSERT_TRUE(mesh.Build(wider)) << mesh.BuildError();
    }
    // The reference answers are worked out on the test's own thread before any job starts.
    std::vector<std::vector<glm::vec3>> own(asks.size());
    std::vector<NavPathStatus> own_status(asks.size());
    for (std::size_t i = 0; i < asks.size(); ++i) {
      own_status[i] = mesh.CalculatePath(asks[i].from, asks[i].to, asks[i].mask, own[i]);
    }
    // Six asks repeated 40 times make 240 jobs, and job j takes ask j % 6, so different asks run
    // side by side.
    const std::size_t count = asks.size() * 40;
    // The result lists get their full size up front. Each job then writes only to slot j, so the
    // jobs need no lock and no list moves in memory under them.
    std::vector<std::vector<glm::vec3>> got(count);
    std::vector<NavPathStatus> status(count);
    std::vector<std::optional<glm::vec3>> snapped(count);
    pool.Run(count, [&](std::size_t j) {
      const Ask& ask = asks[j % asks.size()];
      status[j] = mesh.CalculatePath(ask.from, ask.to, ask.mask, got[j]);
      snapped[j] = mesh.SamplePosition(ask.to + glm::vec3(0, 0.5f, 0), 2, ask.mask);
    });
    // The results are read straight after Run, which relies on Run returning only when all jobs
    // are done. Checking here rather than inside the jobs keeps the trace and the failures on one
    // thread.
    for (std::size_t j = 0; j < count; ++j) {
      const std::size_t i = j % asks.size();
      SCOPED_TRACE(testing::Message() << "round " << round << ", ask " << i);
      EXPECT_EQ(status[j], own_status[i]);
      // Corners are compared exactly, without a tolerance: the same search on the same mesh has to
      // give the same floats on whichever thread it runs.
      EXPECT_EQ(got[j], own[i]);
      EXPECT_EQ(snapped[j], mesh.SamplePosition(asks[i].to + glm::vec3(0, 0.5f, 0), 2, asks[i].mask));
    }
  }
}

TEST(NavMeshBuild, EitherWindingAndRaisedGroundBuild) {
  // The two squares list their corners in opposite directions, one going along z first and the
  // other along x. Both lie at height 2, so a surface built at height 0 would be out of reach of
  // the samples below.
  NavArea clockwise{"cw", {{{0, 2, 0}, {0, 2, 10}, {10, 2, 10}, {10, 2, 0}}}};
  NavArea counter{"ccw", {{{20, 2, 0}, {30, 2, 0}, {30, 2, 10}, {20, 2, 10}}}};
  NavMesh mesh;
  ASSERT_TRUE(mesh.Build({clockwise, counter})) << mesh.BuildError();
  EXPECT_TRUE(mesh.BuildError().empty());
  for (const glm::vec3 p : {glm::vec3(5, 2, 5), glm::vec3(25, 2, 5)}) {
    const auto hit = mesh.SamplePosition(p, 0.2f, NavMesh::kAllAreas);
    ASSERT_TRUE(hit.has_value()) << p.x;
    EXPECT_NEAR(hit->y, 2, 0.02f);
  }

  // Far from the origin, with a corner midway along an edge: still convex.
  NavArea far{"far", {{{1000, 0, 1000}, {1000, 0, 1010}, {1005.5f, 0, 1010}, {1010, 0, 1010}, {1010, 0, 1000}}}};
  // At (1005.5, 1010) the outline runs straight on, so the turn there is zero and neither left nor
  // right; a convexity check has to let that pass. At coordinates near 1000 neighbouring floats
  // are about 0.00006 apart, which leaves less precision for such a check.
  ASSERT_TRUE(mesh.Build({far})) << mesh.BuildError();
  EXPECT_TRUE(mesh.SamplePosition({1005, 0, 1005}, 0.2f, NavMesh::kAllAreas).has_value());
}

TEST(NavMeshBuild, BadGroundGivesAClearErrorAndAnEmptyMesh) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  NavArea ok{"lane", {}};
  ok.AddRectangle({0, 0}, {10, 10});
  struct Case {
    const char* what;
    std::vector<NavArea> areas;
    NavMeshSettings settings;
    std::string mentions;
  };
  // One area more than the limit. Each is a square of 5 set 10 apart (0 to 5, 10 to 15 and so on),
  // so they do not touch and the count is the only thing wrong.
  std::vector<NavArea> too_many;
  for (int i = 0; i < NavMesh::kMaxAreas + 1; ++i) {
    too_many.push_back(NavArea{"area" + std::to_string(i), {}});
    too_many.back().AddRectangle({i * 10.0f, 0}, {i * 10.0f + 5, 5});
  }
  NavMeshSettings zero_cell;
  zero_cell.cellSize = 0;
  NavMeshSettings wide_agent;
  // The strip used with this setting is 1 wide, and a radius of 2 kept from both sides leaves no
  // ground at all.
  wide_agent.agentRadius = 2;
  NavMeshSettings fine_cells;
  // The 10 by 10 lane would need about 10,000 cells along each side.
  fine_cells.cellSize = 0.001f;
  // The last field is a piece of text the error must contain. The wall is 5 by 5 in space but only
  // a line when seen from above, so it counts as zero area. The dart has its corner (5, 2) pushed
  // inward, which makes it not convex.
  const Case cases[] = {
      {"empty ground", {}, {}, "no areas"},
      {"an area without polygons", {ok, NavArea{"verge", {}}}, {}, "'verge' has no polygons"},
      {"two points", {NavArea{"line", {{{0, 0, 0}, {5, 0, 5}}}}}, {}, "polygon 0 of area 'line' has 2 points"},
      {"zero area", {NavArea{"flat", {{{0, 0, 0}, {5, 0, 5}, {10, 0, 10}}}}}, {}, "zero area"},
      {"standing wall", {NavArea{"wall", {{{0, 0, 0}, {0, 5, 0}, {5, 5, 0}, {5, 0, 0}}}}}, {}, "zero area"},
      {"not a number", {NavArea{"nan", {{{0, 0, 0}, {0, 0, nan}, {5, 0, 5}}}}}, {}, "not a number"},
      {"not convex", {NavArea{"dart", {{{0, 0, 0}, {5, 0, 2}, {10, 0, 0}, {5, 0, 10}}}}}, {}, "not convex"},
      {"a name twice", {ok, ok}, {}, "'lane' is listed twice"},
      {"no name", {NavArea{"", ok.polygons}}, {}, "area 0 has no name"},
      {"too many areas", too_many, {}, "at most 16"},
      {"zero cell size", {ok}, zero_cell, "cell size"},
      {"ground narrower than the agent", {NavArea{"strip", {{{0, 0, 0}, {0, 0, 1}, {20, 0, 1}, {20, 0, 0}}}}},
       wide_agent, "narrower than the agent"},
      {"a grid too large", {ok}, fine_cells, "cells a side"},
  };
  for (const Case& c : cases) {
    NavMesh mesh;
    // A good build comes first so that the failing one has something to wipe out. The point (5, 5)
    // and the path from (2, 2) to (8, 8) lie on that lane, so the queries below would succeed if
    // the old mesh were still there.
    ASSERT_TRUE(mesh.Build({ok})) << mesh.BuildError();
    EXPECT_FALSE(mesh.Build(c.areas, c.settings)) << c.what;
    EXPECT_FALSE(mesh.built()) << c.what;
    EXPECT_NE(mesh.BuildError().find(c.mentions), std::string::npos) << c.what << ": " << mesh.BuildError();
    // The mesh from before the failed build is gone; queries answer safely.
    EXPECT_EQ(mesh.AreaIndex("lane"), -1) << c.what;
    EXPECT_FALSE(mesh.SamplePosition({5, 0, 5}, 10, NavMesh::kAllAreas)) << c.what;
    EXPECT_EQ(mesh.CalculatePath({2, 0, 2}, {8, 0, 8}, NavMesh::kAllAreas).status, NavPathStatus::Failed) << c.what;
    // And a good build afterwards works again.
    EXPECT_TRUE(mesh.Build({ok})) << c.what << ": " << mesh.BuildError();
    EXPECT_TRUE(mesh.BuildError().empty()) << c.what;
  }
}

// A plain TEST is used because the NavMeshTest fixture would already have built the mesh.
TEST(NavMeshBuild, UnbuiltMeshAnswersEveryQueryWithNothing) {
  NavMesh mesh;
  EXPECT_FALSE(mesh.built());
  EXPECT_EQ(mesh.AreaIndex("lane"), -1);
  EXPECT_FALSE(mesh.SamplePosition({0, 0, 0}, 100, NavMesh::kAllAreas));
  EXPECT_EQ(mesh.CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::kAllAreas).status, NavPathStatus::Failed);
}

}  // namespace
}  // namespace parklot

namespace parklot {
namespace {

// A block cut out of the middle of a yard: paths go round it and keep the agent radius from it.
TEST(NavMeshObstacles, PathsGoRoundAnObstacleKeepingTheRadiusFromIt) {
  NavArea yard{"yard", {}};
  yard.AddRectangle({0, 0}, {20, 20});
  NavMeshSettings settings;
  settings.agentRadius = 1;
  // The block fills x 8 to 12 from the yard's edge at z = 0 up to z = 15, across the straight line
  // between the two ends. The only way round is the strip from z = 15 to 20, which a radius of 1
  // on both sides narrows to 16 to 19.
  const std::vector<glm::vec3> block = {{8, 0, 0}, {8, 0, 15}, {12, 0, 15}, {12, 0, 0}};
  NavMesh mesh;
  ASSERT_TRUE(mesh.Build({yard}, settings, {block})) << mesh.BuildError();
  const NavPath path = mesh.CalculatePath({4, 0, 4}, {16, 0, 4}, NavMesh::kAllAreas);
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  float highest = 0;
  for (const glm::vec3& c : path.corners) highest = std::max(highest, c.z);
  // The block ends at z = 15 and the radius adds 1, so the path has to reach about 16; the 0.1 is
  // slack for the grid.
  EXPECT_GE(highest, 15.9f) << "round the far end of the block, a radius clear of it";
  EXPECT_FALSE(mesh.SamplePosition({10, 0, 7}, 0.1f, NavMesh::kAllAreas)) << "no ground inside the block";
  EXPECT_FALSE(mesh.Outlines().empty());

  NavMesh bad;
  // Two points do not make an outline, and one bad obstacle fails the whole build. Obstacles have
  // no names, so the error gives the position in the list.
  EXPECT_FALSE(bad.Build({yard}, settings, {{{0, 0, 0}, {1, 0, 1}}}));
  EXPECT_NE(bad.BuildError().find("obstacle 0"), std::string::npos) << bad.BuildError();
}

}  // namespace
}  // namespace parklot
