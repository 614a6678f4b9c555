#pragma once
// The rectangle a vehicle covers on the ground, seen from above, and the test of two such
// rectangles against each other. Movers keep clear of other footprints with it; checks of
// the lot measure with it.

#include "platform/object.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace parklot {

// A rectangle on the ground plane, (x, z), turned by `heading` degrees (0: its length along +z).
struct GroundRect {
  glm::vec2 center{0};
  glm::vec2 half{1, 2};  // half width across, half length along
  float heading = 0;

  glm::vec2 forward() const;
  glm::vec2 right() const;
  std::array<glm::vec2, 4> Corners() const;
  // How far `point` lies outside the rectangle; 0 inside.
  float Outside(glm::vec2 point) const;
};

// How deep two rectangles overlap: the shortest push that separates them; 0 when apart.
float OverlapDepth(const GroundRect& a, const GroundRect& b);

// A rectangle with its axes and half diagonal worked out, for tests of one rectangle against
// many: the values are those GroundRect's own functions give, so a test from them decides as
// the test from the rectangle alone does.
struct GroundShape {
  GroundRect rect;
  glm::vec2 forward{0, 1};
  glm::vec2 right{1, 0};
  float reach = 0;  // glm::length(rect.half)

  GroundShape() = default;
  explicit GroundShape(const GroundRect& r);
  GroundShape(const GroundRect& r, glm::vec2 f, float half_diagonal) : rect(r), forward(f), right{f.y, -f.x}, reach(half_diagonal) {}
  GroundShape(const GroundRect& r, glm::vec2 f, glm::vec2 rt, float half_diagonal) : rect(r), forward(f), right(rt), reach(half_diagonal) {}
};

// The circle round circles [from, to), from < to: centred in the middle of the box round their
// centres, its radius the furthest any of them reaches from there. (x, y) is the centre, z the
// radius. `center(k)` and `radius(k)` give circle k.
template <typename Center, typename Radius>
glm::vec3 CircleRound(std::size_t from, std::size_t to, Center center, Radius radius) {
  glm::vec2 low = center(from), high = low;
  for (std::size_t k = from; k < to; ++k) {
    low = glm::min(low, center(k));
    high = glm::max(high, center(k));
  }
  const glm::vec2 middle = (low + high) * 0.5f;
  float reach = 0;
  for (std::size_t k = from; k < to; ++k) reach = std::max(reach, glm::distance(center(k), middle) + radius(k));
  return {middle, reach};
}

// OverlapDepth(a.rect, b.rect) > 0.
bool Overlaps(const GroundShape& a, const GroundShape& b);
// The same against a rectangle whose axes are worked out only where the circles round the two meet.
bool Overlaps(const GroundShape& a, const GroundRect& b);
// Whether they overlap at all, with each one's forward and right axes already worked out (for
// callers testing one rectangle against many).
bool OverlapWithAxes(const GroundRect& a, glm::vec2 fa, glm::vec2 ra, const GroundRect& b, glm::vec2 fb, glm::vec2 rb);

class Footprint : public Component {
 public:
  glm::vec2 offset{0};  // (x, z) of the rectangle's centre in the object's own frame
  glm::vec2 half{1, 2};
  // Ground the vehicle is about to need, kept free of others as if it covered it already
  // (a car about to back out of its stall claims the lane behind it). It changes only through
  // the calls below, so the circle kept round it follows.
  const std::vector<GroundRect>& claim() const { return claim_; }
  void ClearClaim() {
    claim_.clear();
    ++claim_version_;
  }
  void AddClaim(const GroundRect& rect) {
    claim_.push_back(rect);
    ++claim_version_;
  }
  // Room for a claim of `count` rectangles, and a route of `points`, with what is kept of them.
  void ReserveClaim(std::size_t count);
  void ReserveRoute(std::size_t points);
  // The drive under way (see drive_route.h): the ground at each point of its route, of which
  // [routePassed, routeHeld) is held as the claim is, and the rest is still to come.
  std::vector<GroundRect> route;
  std::size_t routePassed = 0;
  std::size_t routeHeld = 0;
  // Routes are served in the order they were laid out: a lower ticket goes first.
  std::uint64_t routeTicket = 0;
  // False for a drive to where the vehicle leaves: it will not stand at its end.
  bool routeEndsStanding = true;

  // Where it lies now, from the object's position and its turn about y.
  GroundRect Now() const;
  // The same with its axes and half diagonal, kept while the object stays where it is. Every
  // mover asks it of every other car each frame and nearly always finds it kept: that answer
  // is given here, without a call.
  const GroundShape& NowShape() const {
    if (kept_.valid && kept_.axes && kept_.stamp == gameObject().poseStamp() && kept_.offset == offset &&
        kept_.half == half) {
      return kept_.shape;
    }
    return NowShapeAfresh();
  }
  // Where it would lie with the object at `position` (x, z) facing `heading`.
  GroundRect At(glm::vec2 position, float heading) const;
  // True when `area` overlaps where it lies now or what it claims.
  bool Blocks(const GroundRect& area) const;
  // The same with where it lies now already worked out (`NowShape()`), for callers that test
  // many areas against one footprint.
  bool Blocks(const GroundShape& area, const GroundShape& now) const;
  // False only when no area inside the circle can be blocked (see Blocks): a quick test that
  // lets a caller pass over a run of areas at once. `now` is `NowShape()`.
  bool Reaches(glm::vec2 center, float radius, const GroundShape& now) const;
  // The same for WantsAtAll; when true, [from, to) holds every point of the route still to
  // come that an area inside the circle may touch (see WantsBetween).
  bool MayWant(glm::vec2 center, float radius, std::size_t& from, std::size_t& to) const;
  // WantsAtAll over points [from, to) of the route only.
  bool WantsBetween(const GroundShape& area, std::size_t from, std::size_t to) const;
  // The same, trying point `hint` first, and leaving there the point found when there is one:
  // the next point of a car's route mostly crosses this route where its last one did. The hint
  // is only where to look first; any value answers the same.
  bool WantsBetween(const GroundShape& area, std::size_t from, std::size_t to, std::size_t& hint) const;
  // True when `area` overlaps ground its route still has to drive over.
  bool WantsAtAll(const GroundRect& area) const;
  // A circle round the run of route points that holds point `i`: centre (x, y), radius (z).
  // Runs start every kRun points.
  static constexpr std::size_t kRun = 16;
  glm::vec3 RouteRun(std::size_t i) const {
    KeepRadii();
    const Chunk& chunk = chunks_[i / kChunk];
    return {chunk.center, chunk.radius};
  }
  // Point `i` of the route with its axes and half diagonal.
  GroundShape RouteShape(std::size_t i) const {
    KeepRadii();
    return GroundShape(route[i], route_axes_[i].forward, route_axes_[i].right, route_radius_[i]);
  }
  // Forgets the route; a new one is then appended to `route`.
  void ClearRoute();

 private:
  // Every mover asks for every other car's rectangle each frame, most of them standing still:
  // the last answer holds while the object's world position and turn are what they were.
  struct Kept {
    std::uint64_t stamp = 0;  // the object's poseStamp() when position and rotation were read
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec2 offset{0};
    glm::vec2 half{0};
    GroundShape shape;  // its axes and reach only once `axes` is set
    bool valid = false;
    bool axes = false;
  };
  mutable Kept kept_;
  // NowShape once the kept answer may no longer hold.
  const GroundShape& NowShapeAfresh() const;
  std::vector<GroundRect> claim_;
  std::uint64_t claim_version_ = 0;
  std::uint64_t route_version_ = 0;
  // A circle round all of the route still to come (see WantedNear), and round the claim.
  struct Circle {
    std::uint64_t version = ~std::uint64_t{0};
    std::size_t from = 0;
    std::size_t to = 0;
    glm::vec2 center{0};
    float radius = 0;
  };
  mutable Circle wanted_all_;
  // Round all of the claim, kept while it stays as it is: a car backing away claims dozens of
  // rectangles, and most areas tested lie far from all of them.
  mutable Circle claim_circle_;
  bool ClaimNear(glm::vec2 center, float reach) const;
  // Each claimed rectangle's half diagonal, and its axes once a test got past the circles,
  // kept while the claim stays as it is: every mover tests its areas against every claim.
  struct ClaimShape {
    float reach = 0;
    bool axes = false;
    glm::vec2 forward{0};
    glm::vec2 right{0};
  };
  mutable std::vector<ClaimShape> claim_shapes_;
  mutable std::uint64_t claim_shapes_version_ = ~std::uint64_t{0};
  void KeepClaimShapes() const;
  // The rest of Overlaps(area, claim()[k]) once the circles round the two meet, with the
  // claimed rectangle's axes kept.
  bool OverlapsClaimAlong(const GroundShape& area, std::size_t k) const;
  // Whether something within `reach` of `center` may touch the route from point `first` on.
  // The circle is kept while the route stays as it is and `first` stays in the same run.
  bool WantedNear(std::size_t first, glm::vec2 center, float reach) const;
  // True when `area` overlaps any of points [from, to) of the route.
  bool TouchesAny(const GroundShape& area, std::size_t from, std::size_t to) const {
    return FirstTouched(area, from, to) < to;
  }
  // The first of points [from, to) that `area` overlaps; `to` when none does.
  std::size_t FirstTouched(const GroundShape& area, std::size_t from, std::size_t to) const;
  // Whether `area` overlaps point `i`, decided as FirstTouched decides it there.
  bool Touches(const GroundShape& area, std::size_t i) const;
  // Each point's half diagonal and axes and the circles round its runs, kept while the route
  // stays as it is: asked for before nearly every test of a route, and nearly always kept.
  void KeepRadii() const {
    if (radius_version_ != route_version_ || route_radius_.size() != route.size()) KeepRadiiAfresh();
  }
  void KeepRadiiAfresh() const;
  static constexpr std::size_t kChunk = kRun;
  struct Chunk {
    glm::vec2 center{0};
    float radius = 0;
  };
  mutable std::vector<Chunk> chunks_;
  mutable std::vector<float> route_radius_;
  struct Axes {
    glm::vec2 forward{0};
    glm::vec2 right{0};
  };
  mutable std::vector<Axes> route_axes_;
  mutable std::uint64_t radius_version_ = ~std::uint64_t{0};
};

// The scene's active footprints, gathered once a frame: every mover asks every frame.
const std::vector<const Footprint*>& ActiveFootprints(const Scene& scene);

// True when no active footprint of the scene other than `except`'s blocks any of `areas`.
bool GroundClear(const Scene& scene, std::span<const GroundRect> areas, const GameObject* except);

// The same, and no car under way still has to drive over any of `areas`: what a car that will
// stand there for a while needs before it moves in.
bool GroundFree(const Scene& scene, std::span<const GroundRect> areas, const GameObject* except);

// The turn about y of an object's forward direction, in degrees.
float HeadingOf(const GameObject& object);

// The same test for one area, for callers that would otherwise build a list of one each frame.
bool GroundClear(const Scene& scene, const GroundRect& area, const GameObject* except);

}  // namespace parklot
