#include "platform/drive_route.h"

#include "platform/half_turn.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace parklot {
namespace {

// Steps of the traced drive: half the desktop game's frame rate, which the drive does not notice.
constexpr float kTraceStep = 1.0f / 30;
// A drive that has not arrived after this much travel has lost its way; the trace stops there.
constexpr float kLongestTrace = 400;

float Wrap(float degrees) { return WrapHalfTurn(degrees); }

// The sign tells on which side of a the vector b lies, and the size is the length of a times the
// distance of b from the line along a.
float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// static_cast<int>(std::floor(v)), the same for every float, without the library's rounding:
// the cell a coordinate falls in is looked up for every corner of every pose measured.
int FloorToInt(float v) {
  const int i = static_cast<int>(v);
  // Truncation rounds a negative value up; INT_MIN stands for a value out of range, as it did.
  return v < static_cast<float>(i) && i != std::numeric_limits<int>::min() ? i - 1 : i;
}

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float length2 = glm::dot(ab, ab);
  // Clamping keeps the nearest point between the ends; a segment of no length falls back to a
  // instead of dividing by zero.
  const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0;
  return glm::distance(p, a + ab * t);
}

// Whether the segment from `a` to `b` meets the box from `lo` to `hi`, edges included.
bool SegmentMeetsBox(glm::vec2 a, glm::vec2 b, glm::vec2 lo, glm::vec2 hi) {
  float t0 = 0, t1 = 1;
  const glm::vec2 d = b - a;
  for (int axis = 0; axis < 2; ++axis) {
    if (std::abs(d[axis]) < 1e-9f) {
      if (a[axis] < lo[axis] || a[axis] > hi[axis]) return false;
      continue;
    }
    float u0 = (lo[axis] - a[axis]) / d[axis], u1 = (hi[axis] - a[axis]) / d[axis];
    if (u0 > u1) std::swap(u0, u1);
    t0 = std::max(t0, u0);
    t1 = std::min(t1, u1);
    if (t0 > t1) return false;
  }
  return true;
}

float BoxDistance(glm::vec2 p, glm::vec2 lo, glm::vec2 hi) { return glm::length(glm::max(glm::max(lo - p, p - hi), glm::vec2(0))); }

// The parts of the triangles' edges with no triangle just beyond them: the ground's outline.
// Each edge is cut where other edges cross or touch it, so each part is either all outline or
// all inside.
std::vector<std::array<glm::vec2, 2>> Outline(const std::vector<GroundTriangle>& ground) {
  std::vector<std::array<glm::vec2, 2>> out;
  constexpr float kBeyond = 1e-3f;
  std::vector<float> cuts;
  for (std::size_t i = 0; i < ground.size(); ++i) {
    for (int e = 0; e < 3; ++e) {
      const glm::vec2 a = ground[i][e], b = ground[i][(e + 1) % 3], third = ground[i][(e + 2) % 3];
      const glm::vec2 ab = b - a;
      const float length2 = glm::dot(ab, ab);
      if (length2 <= 0) continue;
      cuts.assign({0.0f, 1.0f});
      for (std::size_t j = 0; j < ground.size(); ++j) {
        if (j == i) continue;
        for (int f = 0; f < 3; ++f) {
          const glm::vec2 c = ground[j][f], d = ground[j][(f + 1) % 3];
          // Ends of the other edge that lie on this one.
          for (const glm::vec2 p : {c, d}) {
            const float t = glm::dot(p - a, ab) / length2;
            if (t > 0 && t < 1 && std::abs(Cross(ab, p - a)) / std::sqrt(length2) < 1e-4f) cuts.push_back(t);
          }
          // A crossing.
          const glm::vec2 cd = d - c;
          const float den = Cross(ab, cd);
          if (std::abs(den) < 1e-9f) continue;
          const float t = Cross(c - a, cd) / den, u = Cross(c - a, ab) / den;
          if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts.push_back(t);
        }
      }
      std::sort(cuts.begin(), cuts.end());
      // Away from the triangle's own third corner.
      glm::vec2 normal{ab.y, -ab.x};
      normal /= std::sqrt(length2);
      if (glm::dot(normal, third - a) > 0) normal = -normal;
      for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        if (cuts[k + 1] - cuts[k] < 1e-6f) continue;
        const glm::vec2 mid = a + ab * ((cuts[k] + cuts[k + 1]) * 0.5f) + normal * kBeyond;
        const bool covered = std::any_of(ground.begin(), ground.end(), [&](const GroundTriangle& t) { return InsideTriangle(t, mid); });
        if (!covered) out.push_back({a + ab * cuts[k], a + ab * cuts[k + 1]});
      }
    }
  }
  return out;
}

}  // namespace

bool InsideTriangle(const GroundTriangle& t, glm::vec2 p) {
  const float d0 = Cross(t[1] - t[0], p - t[0]), d1 = Cross(t[2] - t[1], p - t[1]), d2 = Cross(t[0] - t[2], p - t[2]);
  // The point must lie on the same side of all three edges; accepting either sign makes the
  // winding irrelevant, and a zero puts edge points inside.
  return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

// Positive for points inside the triangle too, so callers test InsideTriangle first.
float EdgeDistance(const GroundTriangle& t, glm::vec2 p) {
  return std::min({SegmentDistance(p, t[0], t[1]), SegmentDistance(p, t[1], t[2]), SegmentDistance(p, t[2], t[0])});
}

float DistanceOutside(const std::vector<GroundTriangle>& triangles, glm::vec2 point) {
  float nearest = std::numeric_limits<float>::max();
  for (const GroundTriangle& t : triangles) {
    if (InsideTriangle(t, point)) return 0;
    nearest = std::min(nearest, EdgeDistance(t, point));
  }
  // With no triangles there is nothing to stray from, so the answer is 0 rather than the huge
  // starting value.
  return triangles.empty() ? 0 : nearest;
}

RoutePoint RouteAt(const std::vector<RoutePoint>& route, float s) {
  if (route.empty()) return {};
  // These two returns also catch a route of one point, so below there are at least two points and
  // a span above zero.
  if (s <= route.front().s) return route.front();
  if (s >= route.back().s) return route.back();
  // Points are evenly spread, so the guess is close; walk to the right pair from it.
  const float span = route.back().s - route.front().s;
  // With 11 points from s = 0 to 10, s = 3.4 gives 0.34 * 10 and so index 3.
  auto i = static_cast<std::size_t>((s - route.front().s) / span * static_cast<float>(route.size() - 1));
  // Rounding may give the last index, but the pair read below needs a point after i.
  i = std::min(i, route.size() - 2);
  while (i > 0 && route[i].s > s) --i;
  while (i + 2 < route.size() && route[i + 1].s < s) ++i;
  const RoutePoint& a = route[i];
  const RoutePoint& b = route[i + 1];
  // Two points at the same s would divide by zero; the later one is taken instead.
  const float t = b.s > a.s ? (s - a.s) / (b.s - a.s) : 1;
  // Starting from b keeps its reverse flag, which describes the stretch that leads up to b.
  RoutePoint out = b;
  out.at = a.at + (b.at - a.at) * t;
  // Halfway from 350 to 10 this gives 350 + 20 * 0.5 = 360, so the heading may leave the usual
  // range but does not swing back through 180.
  out.heading = a.heading + Wrap(b.heading - a.heading) * t;
  out.s = s;
  return out;
}

void TraceDrive(DrivePose pose, std::span<const glm::vec3> corners, std::size_t reverseTo, const DriveSettings& drive,
                float arrival, float step, std::vector<RoutePoint>& route) {
  // Each thread keeps its follower, so a trace takes no room for the follower's lists.
  thread_local PathFollower follower = [] {
    PathFollower roomy;
    roomy.Reserve(512);
    return roomy;
  }();
  follower.Clear();
  follower.Yield(-1);
  follower.Follow(corners, reverseTo);
  // `moved`: how far the pose lies from the route's last point, known to the caller. The
  // heading comes from the follower, which keeps it for the step that starts there.
  const auto point = [&](float moved, bool reverse) {
    const float s = route.empty() ? 0 : route.back().s + moved;
    return RoutePoint{{pose.position.x, pose.position.z}, follower.HeadingOf(pose.rotation), s, reverse};
  };
  if (route.empty()) route.push_back(point(0, false));
  float travelled = 0;
  glm::vec2 last = route.back().at;
  const int most_steps = static_cast<int>(kLongestTrace / kTraceStep);
  for (int n = 0; n < most_steps && follower.hasPath() && follower.RemainingDistance(pose.position) > arrival &&
                  travelled < kLongestTrace;
       ++n) {
    follower.Advance(pose, kTraceStep, drive);
    const glm::vec2 at{pose.position.x, pose.position.z};
    const float moved = glm::distance(at, last);
    if (moved < step) continue;
    travelled += moved;
    last = at;
    route.push_back(point(moved, follower.speed() < 0));
  }
  const glm::vec2 end{pose.position.x, pose.position.z};
  const float moved = glm::distance(end, route.back().at);
  if (moved > 1e-4f) route.push_back(point(moved, follower.speed() < 0));
}

template <typename Box>
void DriveArea::Fill(Grid& grid, std::size_t count, Box box) {
  // The cell size is the caller's.
  const float cell = grid.cell;
  grid = {};
  grid.cell = cell;
  if (count == 0) return;
  glm::vec2 low{std::numeric_limits<float>::max()}, high{std::numeric_limits<float>::lowest()};
  for (std::size_t i = 0; i < count; ++i) {
    const auto [lo, hi] = box(i);
    low = glm::min(low, lo);
    high = glm::max(high, hi);
  }
  grid.low = low;
  grid.columns = std::max(1, static_cast<int>((high.x - low.x) / grid.cell) + 1);
  grid.rows = std::max(1, static_cast<int>((high.y - low.y) / grid.cell) + 1);
  const auto cells = static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);
  // Two passes: count what each cell holds, then place it.
  const auto each_cell = [&](std::size_t i, auto&& visit) {
    const auto [lo, hi] = box(i);
    const int c0 = std::clamp(static_cast<int>(std::floor((lo.x - low.x) / grid.cell)), 0, grid.columns - 1);
    const int c1 = std::clamp(static_cast<int>(std::floor((hi.x - low.x) / grid.cell)), 0, grid.columns - 1);
    const int r0 = std::clamp(static_cast<int>(std::floor((lo.y - low.y) / grid.cell)), 0, grid.rows - 1);
    const int r1 = std::clamp(static_cast<int>(std::floor((hi.y - low.y) / grid.cell)), 0, grid.rows - 1);
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) visit(static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns) + static_cast<std::size_t>(c));
    }
  };
  grid.start.assign(cells + 1, 0);
  for (std::size_t i = 0; i < count; ++i) each_cell(i, [&](std::size_t k) { ++grid.start[k + 1]; });
  for (std::size_t k = 0; k < cells; ++k) grid.start[k + 1] += grid.start[k];
  grid.items.resize(grid.start[cells]);
  std::vector<std::uint32_t> filled(grid.start.begin(), grid.start.end() - 1);
  for (std::size_t i = 0; i < count; ++i) each_cell(i, [&](std::size_t k) { grid.items[filled[k]++] = static_cast<std::uint32_t>(i); });
}

void DriveArea::Build() const {
  indexed_ = true;
  ground_grid_.cell = 1;
  Fill(ground_grid_, ground.size(), [this](std::size_t i) {
    const Triangle& t = ground[i];
    return std::pair{glm::min(t[0], glm::min(t[1], t[2])), glm::max(t[0], glm::max(t[1], t[2]))};
  });
  // Cells wholly inside the ground need no test at all. The ground is cut into triangles
  // that meet inside it, so a cell is whole when its corners lie on the ground and no part of
  // the ground's outline passes through it: the parts of triangle edges with no ground just
  // beyond them.
  const std::vector<std::array<glm::vec2, 2>> outline = Outline(ground);
  Grid& g = ground_grid_;
  g.whole.assign(g.start.size() - 1, false);
  g.clear.assign(g.start.size() - 1, 0.0f);
  constexpr float kMargin = 1e-3f;
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.columns; ++c) {
      const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(g.columns) + static_cast<std::size_t>(c);
      const glm::vec2 o = g.low + glm::vec2(static_cast<float>(c), static_cast<float>(r)) * g.cell;
      const std::array<glm::vec2, 4> q{o, o + glm::vec2(g.cell, 0), o + glm::vec2(0, g.cell), o + glm::vec2(g.cell)};
      bool corners_in = true;
      for (const glm::vec2& p : q) {
        bool in = false;
        for (std::uint32_t j = g.start[k]; j < g.start[k + 1] && !in; ++j) in = InsideTriangle(ground[g.items[j]], p);
        corners_in = corners_in && in;
      }
      if (!corners_in) continue;
      const glm::vec2 lo = o - glm::vec2(kMargin), hi = o + glm::vec2(g.cell + kMargin);
      float clear = std::numeric_limits<float>::max();
      for (const auto& e : outline) {
        if (SegmentMeetsBox(e[0], e[1], lo, hi)) {
          clear = 0;
          break;
        }
        clear = std::min({clear, BoxDistance(e[0], lo, hi), BoxDistance(e[1], lo, hi)});
        for (const glm::vec2& p : q) clear = std::min(clear, SegmentDistance(p, e[0], e[1]));
      }
      g.whole[k] = clear > 0;
      g.clear[k] = clear > 0 ? clear - kMargin : 0;
    }
  }
  stall_grid_.cell = 2;
  Fill(stall_grid_, keepOut.size(), [this](std::size_t i) {
    const auto c = keepOut[i].Corners();
    return std::pair{glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3])), glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]))};
  });
  near_.reserve(keepOut.size());
}

bool DriveArea::SweepsOpenGround(const GroundRect& from, const GroundCheck& a, const GroundRect& to,
                                 const GroundCheck& b) const {
  // No point of the car moves further than its middle does and its far corner turns, with a
  // unit to spare for where it turns about.
  const float turn = std::abs(glm::radians(WrapHalfTurn(to.heading - from.heading)));
  const float moves = glm::distance(from.center, to.center) + (glm::length(from.half) + 1) * turn;
  if (a.clear > moves || b.clear > moves) return true;
  const int columns = ground_grid_.columns;
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    if (a.cells[i] < 0 || b.cells[i] < 0) return false;
    // Two cells side by side make a rectangle, which holds the straight way between.
    const int dx = std::abs(a.cells[i] % columns - b.cells[i] % columns), dy = std::abs(a.cells[i] / columns - b.cells[i] / columns);
    if (dx + dy > 1) return false;
  }
  return true;
}

float DriveArea::OffGround(const GroundRect& rect, GroundCheck* check) const {
  if (check) {
    check->clear = 0;
    check->cells.fill(-1);
  }
  if (ground.empty()) return 0;
  Index();
  const Grid& grid = ground_grid_;
  {
    // Deep inside the ground, the rectangle's middle tells it all.
    const int column = FloorToInt((rect.center.x - grid.low.x) / grid.cell);
    const int row = FloorToInt((rect.center.y - grid.low.y) / grid.cell);
    if (grid.Contains(column, row)) {
      const float reach = glm::length(rect.half);
      const float clear = grid.clear[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns) + static_cast<std::size_t>(column)];
      if (clear > reach) {
        if (check) check->clear = clear - reach;
        return 0;
      }
    }
  }
  const auto corners = rect.Corners();
  float worst = 0;
  for (int i = 0; i < 8; ++i) {
    const glm::vec2 p = i < 4 ? corners[i] : (corners[i - 4] + corners[(i - 3) % 4]) * 0.5f;
    const int column = FloorToInt((p.x - grid.low.x) / grid.cell);
    const int row = FloorToInt((p.y - grid.low.y) / grid.cell);
    float nearest = std::numeric_limits<float>::max();
    if (grid.Contains(column, row)) {
      // A triangle that holds the point lies in the point's own cell.
      const std::size_t k = static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns) + static_cast<std::size_t>(column);
      if (grid.whole[k]) {
        if (check) check->cells[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(k);
        continue;
      }
      bool inside = false;
      for (std::uint32_t j = grid.start[k]; j < grid.start[k + 1] && !inside; ++j) {
        inside = InsideTriangle(ground[grid.items[j]], p);
      }
      if (inside) continue;
      // The nearest edge, ring by ring of cells: outside the rings looked at so far everything
      // lies at least one cell less than their count away.
      const int most = std::max(grid.columns, grid.rows);
      // Each thread keeps its own marks, and its count of queries rises through every area
      // it measures, so a mark left from another area is never taken for this query's.
      thread_local struct {
        std::vector<std::uint32_t> seen;  // the query that last measured each triangle
        std::uint32_t query = 0;
      } search;
      if (search.seen.size() < ground.size()) search.seen.resize(ground.size(), 0);
      if (++search.query == 0) {
        std::fill(search.seen.begin(), search.seen.end(), 0);
        search.query = 1;
      }
      std::vector<std::uint32_t>& seen = search.seen;
      const std::uint32_t query = search.query;
      for (int ring = 0; ring <= most && !(nearest <= static_cast<float>(ring - 1) * grid.cell); ++ring) {
        for (int r = row - ring; r <= row + ring; ++r) {
          const bool edge_row = r == row - ring || r == row + ring;
          for (int c = column - ring; c <= column + ring; c += edge_row || ring == 0 ? 1 : 2 * ring) {
            if (!grid.Contains(c, r)) continue;
            const std::size_t cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns) + static_cast<std::size_t>(c);
            for (std::uint32_t j = grid.start[cell]; j < grid.start[cell + 1]; ++j) {
              // A triangle spans many cells: it is measured once.
              const std::uint32_t t = grid.items[j];
              if (seen[t] == query) continue;
              seen[t] = query;
              nearest = std::min(nearest, EdgeDistance(ground[t], p));
            }
          }
        }
      }
    } else {
      // Off the grid: outside every triangle.
      nearest = DistanceOutside(ground, p);
    }
    worst = std::max(worst, nearest);
  }
  return worst;
}

void DriveArea::Entered(const GroundRect& rect, glm::vec2 start, glm::vec2 goal, std::pmr::vector<int>& out) const {
  if (keepOut.empty()) return;
  Index();
  const Grid& grid = stall_grid_;
  const auto c = rect.Corners();
  const glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
  const glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  const int c0 = std::max(0, static_cast<int>(std::floor((lo.x - grid.low.x) / grid.cell)));
  const int c1 = std::min(grid.columns - 1, static_cast<int>(std::floor((hi.x - grid.low.x) / grid.cell)));
  const int r0 = std::max(0, static_cast<int>(std::floor((lo.y - grid.low.y) / grid.cell)));
  const int r1 = std::min(grid.rows - 1, static_cast<int>(std::floor((hi.y - grid.low.y) / grid.cell)));
  // Stalls that share a cell with the rectangle's box, in their own order.
  near_.clear();
  for (int r = r0; r <= r1; ++r) {
    for (int col = c0; col <= c1; ++col) {
      const std::size_t cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns) + static_cast<std::size_t>(col);
      near_.insert(near_.end(), grid.items.begin() + grid.start[cell], grid.items.begin() + grid.start[cell + 1]);
    }
  }
  std::sort(near_.begin(), near_.end());
  near_.erase(std::unique(near_.begin(), near_.end()), near_.end());
  for (const std::uint32_t i : near_) {
    GroundRect area = keepOut[i];
    area.half -= kEdgeOfPaint;
    if (OverlapDepth(rect, area) <= 0) continue;
    if (keepOut[i].Outside(start) == 0 || keepOut[i].Outside(goal) == 0) continue;
    const int index = static_cast<int>(i);
    if (std::find(out.begin(), out.end(), index) == out.end()) out.push_back(index);
  }
}

}  // namespace parklot
