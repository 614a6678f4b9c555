#include "platform/footprint.h"

#include "platform/host.h"
#include "platform/scene.h"

#include <cstdint>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace parklot {

glm::vec2 GroundRect::forward() const {
  const float h = glm::radians(heading);
  // Heading 0 gives (0, 1), which is +z, and 90 gives (1, 0), which is +x.
  return {std::sin(h), std::cos(h)};
}

glm::vec2 GroundRect::right() const {
  const glm::vec2 f = forward();
  return {f.y, -f.x};
}

namespace {

// The corners of `rect` with its forward and right axes already worked out.
std::array<glm::vec2, 4> CornersAlong(const GroundRect& rect, glm::vec2 forward, glm::vec2 right) {
  // half.y runs along the forward axis and half.x along the right one.
  const glm::vec2 f = forward * rect.half.y;
  const glm::vec2 r = right * rect.half.x;
  // The corners go round the rectangle, so neighbours in the array share a side;
  // DriveArea::OffGround relies on this for its side middles.
  return {rect.center + f + r, rect.center + f - r, rect.center - f - r, rect.center - f + r};
}

// How far the two sets of corners overlap along `axis`; 0 or less when apart.
float AxisOverlap(const std::array<glm::vec2, 4>& ca, const std::array<glm::vec2, 4>& cb, glm::vec2 axis) {
  float amin = std::numeric_limits<float>::max(), amax = std::numeric_limits<float>::lowest();
  float bmin = amin, bmax = amax;
  for (const glm::vec2& p : ca) {
    amin = std::min(amin, glm::dot(p, axis));
    amax = std::max(amax, glm::dot(p, axis));
  }
  for (const glm::vec2& p : cb) {
    bmin = std::min(bmin, glm::dot(p, axis));
    bmax = std::max(bmax, glm::dot(p, axis));
  }
  // Spans 0 to 4 and 3 to 6 give 4 - 3 = 1; spans 0 to 2 and 3 to 5 give -1, the gap between them.
  return std::min(amax, bmax) - std::max(amin, bmin);
}

// OverlapWithAxes, here where the tests of many rectangles can take it inline.
inline bool OverlapAlong(const GroundRect& a, glm::vec2 fa, glm::vec2 ra, const GroundRect& b, glm::vec2 fb, glm::vec2 rb) {
  // First the cheap form of the same test, from the centres and half sizes: a gap it finds
  // clearly wider than rounding is a gap the corners below would find too, and an overlap it
  // finds clearly deeper than rounding on every axis is one they would find too.
  {
    constexpr float kClearly = 1e-3f;
    const glm::vec2 t = b.center - a.center;
    const float ff = std::abs(glm::dot(fa, fb)), fr = std::abs(glm::dot(fa, rb));
    const float rf = std::abs(glm::dot(ra, fb)), rr = std::abs(glm::dot(ra, rb));
    const float along_fa = std::abs(glm::dot(t, fa)), within_fa = a.half.y + b.half.y * ff + b.half.x * fr;
    if (along_fa > within_fa + kClearly) return false;
    const float along_ra = std::abs(glm::dot(t, ra)), within_ra = a.half.x + b.half.y * rf + b.half.x * rr;
    if (along_ra > within_ra + kClearly) return false;
    const float along_fb = std::abs(glm::dot(t, fb)), within_fb = b.half.y + a.half.y * ff + a.half.x * rf;
    if (along_fb > within_fb + kClearly) return false;
    const float along_rb = std::abs(glm::dot(t, rb)), within_rb = b.half.x + a.half.y * fr + a.half.x * rr;
    if (along_rb > within_rb + kClearly) return false;
    if (along_fa < within_fa - kClearly && along_ra < within_ra - kClearly && along_fb < within_fb - kClearly &&
        along_rb < within_rb - kClearly) {
      return true;
    }
  }
  const auto ca = CornersAlong(a, fa, ra);
  const auto cb = CornersAlong(b, fb, rb);
  for (const glm::vec2 axis : {fa, ra, fb, rb}) {
    if (AxisOverlap(ca, cb, axis) <= 0) return false;
  }
  return true;
}

// OverlapDepth's first test: rectangles whose enclosing circles are apart cannot touch. The
// margin keeps rounding out.
inline bool CirclesApart(glm::vec2 a, float ra, glm::vec2 b, float rb) {
  const float reach = ra + rb;
  const glm::vec2 apart = a - b;
  return glm::dot(apart, apart) > reach * reach * 1.001f + 1e-3f;
}

}  // namespace

std::array<glm::vec2, 4> GroundRect::Corners() const { return CornersAlong(*this, forward(), right()); }

float GroundRect::Outside(glm::vec2 point) const {
  const glm::vec2 d = point - center;
  // Folding by absolute value lets one corner stand for all four. A negative part means the point
  // is within that side, and the clamp below drops it: half sizes (1, 2) and a point 4 right and 6
  // forward leave (3, 4), so the distance is 5.
  const glm::vec2 local{std::abs(glm::dot(d, right())) - half.x, std::abs(glm::dot(d, forward())) - half.y};
  return glm::length(glm::max(local, glm::vec2(0)));
}

float OverlapDepth(const GroundRect& a, const GroundRect& b) {
  // Most pairs lie far apart, and the test below (with its sines and cosines) is not needed.
  if (CirclesApart(a.center, glm::length(a.half), b.center, glm::length(b.half))) return 0;
  // Separating axes: the two axes of each rectangle. The smallest overlap along them is
  // the push that parts them; any axis without overlap means they are apart.
  const glm::vec2 fa = a.forward(), fb = b.forward();
  const glm::vec2 ra{fa.y, -fa.x}, rb{fb.y, -fb.x};  // right(), without its second sine
  const auto ca = CornersAlong(a, fa, ra);
  const auto cb = CornersAlong(b, fb, rb);
  float depth = std::numeric_limits<float>::max();
  for (const glm::vec2 axis : {fa, ra, fb, rb}) {
    const float overlap = AxisOverlap(ca, cb, axis);
    if (overlap <= 0) return 0;
    depth = std::min(depth, overlap);
  }
  return depth;
}

GroundShape::GroundShape(const GroundRect& r) : rect(r), forward(r.forward()), reach(glm::length(r.half)) {
  right = {forward.y, -forward.x};
}

bool Overlaps(const GroundShape& a, const GroundShape& b) {
  if (CirclesApart(a.rect.center, a.reach, b.rect.center, b.reach)) return false;
  return OverlapAlong(a.rect, a.forward, a.right, b.rect, b.forward, b.right);
}

bool Overlaps(const GroundShape& a, const GroundRect& b) {
  if (CirclesApart(a.rect.center, a.reach, b.center, glm::length(b.half))) return false;
  const glm::vec2 fb = b.forward();
  return OverlapAlong(a.rect, a.forward, a.right, b, fb, {fb.y, -fb.x});
}

const std::vector<const Footprint*>& ActiveFootprints(const Scene& scene) {
  // Objects are destroyed only at the end of a frame, so the list holds for the frame: it is
  // the one of the frame's first look, and that one is gathered again only when the scene's
  // footprints changed since the last gathering.
  struct Cache {
    std::uint64_t scene = 0;  // its serial: a scene made later may take the same address
    std::int64_t frame = -1;
    std::uint64_t version = 0;
    std::vector<const Footprint*> list;
  };
  static Cache cache;
  const std::int64_t frame = scene.host().time().frameCount;
  if (cache.scene == scene.serial() && cache.frame == frame) return cache.list;
  const std::uint64_t version = scene.ListingVersion<Footprint>();
  if (cache.scene != scene.serial() || cache.version != version) {
    cache.list.clear();
    for (const Footprint* f : scene.Each<Footprint>(false)) {
      if (f->enabled() && f->gameObject().activeInHierarchy()) cache.list.push_back(f);
    }
  }
  cache.scene = scene.serial();
  cache.frame = frame;
  cache.version = version;
  return cache.list;
}

namespace {

// The areas of one test with their axes worked out once for all the cars they are tested
// against; the list keeps its room, so a test each frame allocates nothing.
std::span<const GroundShape> ShapesOf(std::span<const GroundRect> areas) {
  thread_local std::vector<GroundShape> shapes;
  shapes.clear();
  for (const GroundRect& area : areas) shapes.emplace_back(area);
  return shapes;
}

bool ClearOf(const Scene& scene, std::span<const GroundShape> areas, const GameObject* except) {
  for (const Footprint* other : ActiveFootprints(scene)) {
    if (&other->gameObject() == except) continue;
    const GroundShape& now = other->NowShape();
    for (const GroundShape& area : areas) {
      if (other->Blocks(area, now)) return false;
    }
  }
  return true;
}

}  // namespace

bool GroundClear(const Scene& scene, std::span<const GroundRect> areas, const GameObject* except) {
  return ClearOf(scene, ShapesOf(areas), except);
}

bool GroundFree(const Scene& scene, std::span<const GroundRect> areas, const GameObject* except) {
  if (!GroundClear(scene, areas, except)) return false;
  for (const Footprint* other : ActiveFootprints(scene)) {
    if (&other->gameObject() == except || other->routeTicket == 0) continue;
    for (const GroundRect& area : areas) {
      if (other->WantsAtAll(area)) return false;
    }
  }
  return true;
}

namespace {

float HeadingOfForward(const glm::vec3& f) { return glm::degrees(std::atan2(f.x, f.z)); }

}  // namespace

float HeadingOf(const GameObject& object) { return HeadingOfForward(object.forward()); }

GroundRect Footprint::At(glm::vec2 position, float heading) const {
  GroundRect rect;
  rect.heading = heading;
  rect.half = half;
  rect.center = position;
  // The offset turns with the object, so the heading must be set first: at heading 90 an offset of
  // (0, 1) moves the centre by 1 along +x.
  rect.center += rect.right() * offset.x + rect.forward() * offset.y;
  return rect;
}

bool Footprint::Blocks(const GroundRect& area) const { return Blocks(GroundShape(area), NowShape()); }

bool Footprint::Blocks(const GroundShape& area, const GroundShape& now) const {
  if (Overlaps(area, now)) return true;
  if (!claim_.empty() && ClaimNear(area.rect.center, area.reach)) {
    KeepClaimShapes();
    // Overlaps(area, claim_[k]), its first test here in line: most rectangles of a claim lie
    // apart from the area.
    for (std::size_t k = 0; k < claim_.size(); ++k) {
      if (CirclesApart(area.rect.center, area.reach, claim_[k].center, claim_shapes_[k].reach)) continue;
      if (OverlapsClaimAlong(area, k)) return true;
    }
  }
  // The scan passes over the runs of the held part far from the area by itself: a circle round
  // the held part alone would be made anew each time the car moves on.
  const std::size_t held = std::min(routeHeld, route.size());
  return routePassed < held && TouchesAny(area, routePassed, held);
}

namespace {

// A margin well above rounding: a circle test that passes over a run must never pass over an
// area the test of that area alone would not.
constexpr float kRunMargin = 0.05f;

bool Apart(glm::vec2 a, float ra, glm::vec2 b, float rb) {
  const float within = ra + rb + kRunMargin;
  // Compares squares, which spares the root.
  const glm::vec2 d = a - b;
  return glm::dot(d, d) > within * within;
}

// The half diagonal of the circle's box of no width: what a circle is measured as against the
// circles round parts of a route.
float ProbeReach(float radius) { return glm::length(glm::vec2(radius, 0)); }

}  // namespace

bool Footprint::Reaches(glm::vec2 center, float radius, const GroundShape& now) const {
  if (!Apart(center, radius, now.rect.center, now.reach)) return true;
  if (!claim_.empty() && ClaimNear(center, radius)) {
    KeepClaimShapes();
    for (std::size_t k = 0; k < claim_.size(); ++k) {
      if (!Apart(center, radius, claim_[k].center, claim_shapes_[k].reach)) return true;
    }
  }
  // The circles round the runs the held part lies in: the scan of Blocks passes over each of
  // them that this test finds apart (it has the smaller margin), and they stay as they are
  // while the car moves on.
  const std::size_t held = std::min(routeHeld, route.size());
  if (routePassed >= held) return false;
  KeepRadii();
  for (std::size_t c = routePassed / kChunk; c * kChunk < held; ++c) {
    if (!Apart(center, radius, chunks_[c].center, chunks_[c].radius)) return true;
  }
  return false;
}

bool Footprint::MayWant(glm::vec2 center, float radius, std::size_t& from, std::size_t& to) const {
  const std::size_t first = std::max(routeHeld, routePassed);
  if (first >= route.size()) return false;
  if (!WantedNear(first, center, ProbeReach(radius))) return false;
  bool any = false;
  for (std::size_t c = first / kChunk; c < chunks_.size(); ++c) {
    if (Apart(center, radius, chunks_[c].center, chunks_[c].radius)) continue;
    if (!any) from = std::max(first, c * kChunk);
    to = std::min(route.size(), (c + 1) * kChunk);
    any = true;
  }
  return any;
}

bool Footprint::WantsBetween(const GroundShape& area, std::size_t from, std::size_t to) const {
  from = std::max({from, routeHeld, routePassed});
  to = std::min(to, route.size());
  return from < to && TouchesAny(area, from, to);
}

bool Footprint::WantsBetween(const GroundShape& area, std::size_t from, std::size_t to, std::size_t& hint) const {
  from = std::max({from, routeHeld, routePassed});
  to = std::min(to, route.size());
  if (from >= to) return false;
  if (hint >= from && hint < to && Touches(area, hint)) return true;
  const std::size_t hit = FirstTouched(area, from, to);
  if (hit == to) return false;
  hint = hit;
  return true;
}

// OverlapDepth's test (without its first circle test) with each rectangle's axes given.
bool OverlapWithAxes(const GroundRect& a, glm::vec2 fa, glm::vec2 ra, const GroundRect& b, glm::vec2 fb, glm::vec2 rb) {
  return OverlapAlong(a, fa, ra, b, fb, rb);
}

void Footprint::KeepRadiiAfresh() const {
  route_radius_.resize(route.size());
  route_axes_.resize(route.size());
  for (std::size_t k = 0; k < route.size(); ++k) {
    route_radius_[k] = glm::length(route[k].half);
    route_axes_[k] = {route[k].forward(), route[k].right()};
  }
  // Circles round runs of points, so a test can pass over a whole run at once.
  chunks_.clear();
  for (std::size_t from = 0; from < route.size(); from += kChunk) {
    const glm::vec3 run = CircleRound(
        from, std::min(route.size(), from + kChunk), [&](std::size_t k) { return route[k].center; },
        [&](std::size_t k) { return route_radius_[k]; });
    chunks_.push_back({glm::vec2(run), run.z});
  }
  radius_version_ = route_version_;
}

namespace {

// The two tests before the rectangles' own in a scan of a route: one for the circle round the
// run of points, one for the circle round the point. Touches and FirstTouched share them, so a
// point tested alone is decided as it is in a scan.
inline bool RunApart(glm::vec2 center, float reach, glm::vec2 run, float radius) {
  const float within = reach + radius + 0.01f;
  const glm::vec2 d = center - run;
  return glm::dot(d, d) > within * within;
}

inline bool PointApart(glm::vec2 center, float reach, glm::vec2 point, float radius) {
  const float near = reach + radius;
  const glm::vec2 gap = center - point;
  return glm::dot(gap, gap) > near * near * 1.001f + 1e-3f;
}

}  // namespace

std::size_t Footprint::FirstTouched(const GroundShape& shape, std::size_t from, std::size_t to) const {
  KeepRadii();
  const GroundRect& area = shape.rect;
  const float reach = shape.reach;
  const glm::vec2 fa = shape.forward, ra = shape.right;
  for (std::size_t i = from; i < to;) {
    const Chunk& chunk = chunks_[i / kChunk];
    const std::size_t chunk_end = std::min(to, (i / kChunk + 1) * kChunk);
    if (RunApart(area.center, reach, chunk.center, chunk.radius)) {
      i = chunk_end;
      continue;
    }
    for (; i < chunk_end; ++i) {
      if (PointApart(area.center, reach, route[i].center, route_radius_[i])) continue;
      if (OverlapAlong(area, fa, ra, route[i], route_axes_[i].forward, route_axes_[i].right)) return i;
    }
  }
  return to;
}

bool Footprint::Touches(const GroundShape& shape, std::size_t i) const {
  KeepRadii();
  const Chunk& chunk = chunks_[i / kChunk];
  const GroundRect& area = shape.rect;
  if (RunApart(area.center, shape.reach, chunk.center, chunk.radius)) return false;
  if (PointApart(area.center, shape.reach, route[i].center, route_radius_[i])) return false;
  return OverlapAlong(area, shape.forward, shape.right, route[i], route_axes_[i].forward, route_axes_[i].right);
}

bool Footprint::WantedNear(std::size_t first, glm::vec2 center, float reach) const {
  KeepRadii();
  // Round the circles of the runs from the one `first` lies in: a car moving on leaves it as it
  // is until it passes a whole run, where a circle round the points themselves would be made
  // anew with each point held.
  const std::size_t run = first / kChunk;
  Circle& circle = wanted_all_;
  if (circle.version != route_version_ || circle.from != run || circle.to != route.size()) {
    const glm::vec3 all = CircleRound(
        run, chunks_.size(), [&](std::size_t c) { return chunks_[c].center; }, [&](std::size_t c) { return chunks_[c].radius; });
    circle = {route_version_, run, route.size(), glm::vec2(all), all.z};
  }
  const float within = circle.radius + reach + 0.1f;
  const glm::vec2 d = center - circle.center;
  return glm::dot(d, d) <= within * within;
}

bool Footprint::ClaimNear(glm::vec2 center, float reach) const {
  // The margin is twice kRunMargin: whatever lies outside the circle is apart from every
  // rectangle of the claim by more than any test of one of them would take for touching.
  if (claim_circle_.version != claim_version_) {
    const glm::vec3 all = CircleRound(
        0, claim_.size(), [&](std::size_t k) { return claim_[k].center; },
        [&](std::size_t k) { return glm::length(claim_[k].half); });
    claim_circle_ = {claim_version_, 0, claim_.size(), glm::vec2(all), all.z};
  }
  const float within = claim_circle_.radius + reach + 2 * kRunMargin;
  const glm::vec2 d = center - claim_circle_.center;
  return glm::dot(d, d) <= within * within;
}

void Footprint::KeepClaimShapes() const {
  if (claim_shapes_version_ == claim_version_) return;
  claim_shapes_.resize(claim_.size());
  for (std::size_t k = 0; k < claim_.size(); ++k) claim_shapes_[k] = {glm::length(claim_[k].half), false, {0, 0}, {0, 0}};
  claim_shapes_version_ = claim_version_;
}

bool Footprint::OverlapsClaimAlong(const GroundShape& area, std::size_t k) const {
  const GroundRect& r = claim_[k];
  ClaimShape& shape = claim_shapes_[k];
  if (!shape.axes) {
    shape.forward = r.forward();
    shape.right = {shape.forward.y, -shape.forward.x};
    shape.axes = true;
  }
  return OverlapAlong(area.rect, area.forward, area.right, r, shape.forward, shape.right);
}

bool Footprint::WantsAtAll(const GroundRect& area) const {
  const std::size_t from = std::max(routeHeld, routePassed);
  if (from >= route.size() || !WantedNear(from, area.center, glm::length(area.half))) return false;
  if (TouchesAny(GroundShape(area), from, route.size())) return true;
  return false;
}

void Footprint::ReserveClaim(std::size_t count) {
  claim_.reserve(count);
  claim_shapes_.reserve(count);
}

void Footprint::ReserveRoute(std::size_t points) {
  route.reserve(points);
  route_radius_.reserve(points);
  route_axes_.reserve(points);
  chunks_.reserve(points / kChunk + 1);
}

void Footprint::ClearRoute() {
  route.clear();
  // Without this a new route of the same length would be tested against the old circles and axes.
  // The claim and routeTicket are not touched here.
  ++route_version_;
  routePassed = 0;
  routeHeld = 0;
}

GroundRect Footprint::Now() const {
  const GameObject& object = gameObject();
  const std::uint64_t stamp = object.poseStamp();
  const bool same_size = kept_.offset == offset && kept_.half == half;
  // The same stamp: the same position and turn as at the last look, without walking the parents.
  if (kept_.valid && kept_.stamp == stamp && same_size) return kept_.shape.rect;
  const glm::vec3 p = object.position();
  const glm::quat q = object.rotation();
  kept_.stamp = stamp;
  if (kept_.valid && kept_.position == p && kept_.rotation == q && same_size) return kept_.shape.rect;
  // forward() is this same product of the turn.
  kept_.position = p;
  kept_.rotation = q;
  kept_.offset = offset;
  kept_.half = half;
  kept_.shape.rect = At({p.x, p.z}, HeadingOfForward(q * glm::vec3(0, 0, 1)));
  kept_.valid = true;
  kept_.axes = false;
  return kept_.shape.rect;
}

const GroundShape& Footprint::NowShapeAfresh() const {
  Now();
  if (!kept_.axes) {
    kept_.shape = GroundShape(kept_.shape.rect);
    kept_.axes = true;
  }
  return kept_.shape;
}

bool GroundClear(const Scene& scene, const GroundRect& area, const GameObject* except) {
  const GroundShape shape(area);
  return ClearOf(scene, std::span(&shape, 1), except);
}

}  // namespace parklot
