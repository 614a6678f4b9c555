// An area's navigation built ahead on another thread: the same mesh as one built in place,
// handed only to the load it was started for, and never waited on where its thread is missing.

#include "scenes/navigation_ahead.h"

#include "platform/job_pool.h"
#include "scenes/area_data.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace parklot::area {
namespace {

const std::filesystem::path kShipped = std::filesystem::path(PARKLOT_SOURCE_DIR) / "data" / "areas";

std::shared_ptr<const AreaData> Shipped(int number) {
  static const LoadedFolder loaded = LoadAreaFolder(kShipped);
  return std::make_shared<const AreaData>(loaded.areas.at(number));
}

// Every drive from a bay or a place to every exit, corner by corner, bit for bit.
void ExpectSameDrives(const NavMesh& a, const NavMesh& b, const AreaData& area) {
  std::vector<glm::vec2> starts;
  for (const BayData& bay : area.bays) starts.push_back(bay.position);
  for (const PlaceData& place : area.places) starts.push_back(place.position);
  ASSERT_FALSE(starts.empty());
  for (const glm::vec2 from : starts) {
    for (const ExitData& exit : area.exits) {
      std::vector<glm::vec3> ca, cb;
      const glm::vec3 f{from.x, 0, from.y}, t{exit.position.x, 0, exit.position.y};
      EXPECT_EQ(a.CalculatePath(f, t, NavMesh::kAllAreas, ca), b.CalculatePath(f, t, NavMesh::kAllAreas, cb));
      ASSERT_EQ(ca.size(), cb.size());
      if (!ca.empty()) {
        EXPECT_EQ(std::memcmp(ca.data(), cb.data(), ca.size() * sizeof(glm::vec3)), 0) << "to " << exit.name;
      }
    }
  }
}

TEST(NavigationAhead, GivesTheMeshBuiltInPlaceToTheLoadItWasStartedFor) {
  JobPool pool(2);
  const SharedJobPoolOverride use(pool);
  const auto second = Shipped(2);
  NavigationAhead ahead;
  ahead.Start(2, second);
  ahead.Start(2, second);  // already on its way: not started twice
  EXPECT_FALSE(ahead.Take(1)) << "started for another area";
  std::optional<AreaNavigation> taken = ahead.Take(2);
  ASSERT_TRUE(taken);
  ASSERT_TRUE(taken->built) << taken->mesh.BuildError();
  const AreaNavigation in_place = BuildNavigation(*second);
  ASSERT_TRUE(in_place.built);
  ExpectSameDrives(taken->mesh, in_place.mesh, *second);
  EXPECT_FALSE(ahead.Take(2)) << "handed out once";

  // One started for another area gives way to the next started.
  ahead.Start(3, Shipped(3));
  ahead.Start(4, Shipped(4));
  EXPECT_FALSE(ahead.Take(3));
  EXPECT_TRUE(ahead.Take(4));
}

TEST(NavigationAhead, OnOneThreadNothingIsBuiltAhead) {
  JobPool alone(1);
  const SharedJobPoolOverride use(alone);
  NavigationAhead ahead;
  ahead.Start(2, Shipped(2));
  EXPECT_FALSE(ahead.Take(2));
}

TEST(NavigationAhead, AForkedChildNeitherWaitsForTheBuildNorHangsOnIt) {
  JobPool pool(2);
  const SharedJobPoolOverride use(pool);
  auto ahead = std::make_unique<NavigationAhead>();
  ahead->Start(2, Shipped(2));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);  // a child stuck on the missing thread dies rather than hangs the run
    const bool got = ahead->Take(2).has_value();
    ahead->Start(3, Shipped(3));
    ahead.reset();
    _exit(got ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child was handed a mesh its process never built";
  EXPECT_TRUE(ahead->Take(2)) << "the parent's build is its own still";
}

}  // namespace
}  // namespace parklot::area
