#include "scenes/navigation_ahead.h"

#include "platform/job_pool.h"
#include "scenes/ground_geometry.h"
#include "scenes/scene_art.h"

#include <glm/trigonometric.hpp>

#include <cmath>
#include <utility>

#include <unistd.h>

namespace parklot::area {
namespace {

// How far a car's centre keeps from kerbs and stalls: half a car's width and a little more.
constexpr float kLaneClearance = 1.1f;

}  // namespace

AreaNavigation BuildNavigation(const AreaData& area) {
  // The drivable ground, cut into the same convex pieces the ground is drawn and driven with,
  // less the stalls: a car only enters a stall on the straight run into its own.
  NavArea nav{"ground", {}};
  for (const auto& piece : area.ground.drivable) {
    for (const auto& t : Triangulate(piece)) {
      nav.polygons.push_back({art::OnGround(t[0]), art::OnGround(t[1]), art::OnGround(t[2])});
    }
  }
  std::vector<std::vector<glm::vec3>> stalls;
  const auto add_stall = [&stalls](const PlaceData& place) {
    const float h = glm::radians(place.heading);
    const glm::vec2 along{std::sin(h), std::cos(h)};
    const glm::vec2 across{along.y, -along.x};
    const glm::vec2 a = along * (place.size.y * 0.5f), b = across * (place.size.x * 0.5f);
    stalls.push_back({art::OnGround(place.position + a + b), art::OnGround(place.position + a - b),
                      art::OnGround(place.position - a - b), art::OnGround(place.position - a + b)});
  };
  for (const auto& place : area.places) add_stall(place);
  for (const auto& slot : area.slots) add_stall(slot.place);
  NavMeshSettings settings;
  settings.agentRadius = kLaneClearance;
  AreaNavigation out;
  out.built = out.mesh.Build({nav}, settings, stalls);
  return out;
}

NavigationAhead::NavigationAhead() : owner_(static_cast<int>(getpid())) {}

NavigationAhead::~NavigationAhead() {
  // A future's end waits for its thread, which a forked child does not have: there it is let go.
  if (Forked() && ahead_.valid()) new std::future<AreaNavigation>(std::move(ahead_));
}

bool NavigationAhead::Forked() const { return static_cast<int>(getpid()) != owner_; }

void NavigationAhead::Start(int number, std::shared_ptr<const AreaData> area) {
  if (!area || JobPool::Shared().threads() <= 1 || Forked()) return;
  if (ahead_.valid() && number_ == number) return;
  // The one on its way for another area is waited for here, as its future ends.
  ahead_ = std::async(std::launch::async, [area = std::move(area)] { return BuildNavigation(*area); });
  number_ = number;
}

std::optional<AreaNavigation> NavigationAhead::Take(int number) {
  if (!ahead_.valid() || number_ != number) return std::nullopt;
  if (Forked()) {
    new std::future<AreaNavigation>(std::move(ahead_));
    return std::nullopt;
  }
  return ahead_.get();
}

}  // namespace parklot::area
