#include "platform/drive_route.h"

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

float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float length2 = glm::dot(ab, ab);
  const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0;
  return glm::distance(p, a + ab * t);
}

float HeadingOfRotation(const glm::quat& q) {
  const glm::vec3 f = q * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

RoutePoint RouteAt(const std::vector<RoutePoint>& route, float s) {
  if (route.empty()) return {};
  if (s <= route.front().s) return route.front();
  if (s >= route.back().s) return route.back();
  // Points are evenly spread, so the guess is close; walk to the right pair from it.
  const float span = route.back().s - route.front().s;
  auto i = static_cast<std::size_t>((s - route.front().s) / span * static_cast<float>(route.size() - 1));
  i = std::min(i, route.size() - 2);
  while (i > 0 && route[i].s > s) --i;
  while (i + 2 < route.size() && route[i + 1].s < s) ++i;
  const RoutePoint& a = route[i];
  const RoutePoint& b = route[i + 1];
  const float t = b.s > a.s ? (s - a.s) / (b.s - a.s) : 1;
  RoutePoint out = b;
  out.at = a.at + (b.at - a.at) * t;
  out.heading = a.heading + Wrap(b.heading - a.heading) * t;
  out.s = s;
  return out;
}

void TraceDrive(DrivePose pose, std::vector<glm::vec3> corners, std::size_t reverseTo, const DriveSettings& drive,
                float arrival, float step, std::vector<RoutePoint>& route) {
  PathFollower follower;
  follower.Follow(std::move(corners), reverseTo);
  const auto point = [&](bool reverse) {
    const float s = route.empty() ? 0 : route.back().s + glm::distance(route.back().at, {pose.position.x, pose.position.z});
    return RoutePoint{{pose.position.x, pose.position.z}, HeadingOfRotation(pose.rotation), s, reverse};
  };
  if (route.empty()) route.push_back(point(false));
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
    route.push_back(point(follower.speed() < 0));
  }
  const glm::vec2 end{pose.position.x, pose.position.z};
  if (glm::distance(end, route.back().at) > 1e-4f) route.push_back(point(follower.speed() < 0));
}

float DriveArea::OffGround(const GroundRect& rect) const {
  if (ground.empty()) return 0;
  const auto corners = rect.Corners();
  float worst = 0;
  for (int i = 0; i < 8; ++i) {
    const glm::vec2 p = i < 4 ? corners[i] : (corners[i - 4] + corners[(i - 3) % 4]) * 0.5f;
    float nearest = std::numeric_limits<float>::max();
    for (const Triangle& t : ground) {
      const float d0 = Cross(t[1] - t[0], p - t[0]), d1 = Cross(t[2] - t[1], p - t[1]), d2 = Cross(t[0] - t[2], p - t[2]);
      if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) {
        nearest = 0;
        break;
      }
      nearest = std::min({nearest, SegmentDistance(p, t[0], t[1]), SegmentDistance(p, t[1], t[2]),
                          SegmentDistance(p, t[2], t[0])});
    }
    worst = std::max(worst, nearest);
  }
  return worst;
}

bool DriveArea::EntersOthers(const GroundRect& rect, glm::vec2 start, glm::vec2 goal,
                             std::vector<GroundRect>* entered) const {
  bool any = false;
  for (GroundRect area : keepOut) {
    // A car stands inside its stall with room to spare at the sides and the mouth: a drive may
    // pass over that edge of the paint.
    area.half -= kEdgeOfPaint;
    if (OverlapDepth(rect, area) <= 0) continue;
    if (area.Outside(start) == 0 || area.Outside(goal) == 0) continue;
    if (!entered) return true;
    any = true;
    area.half += kEdgeOfPaint;
    const bool known = std::any_of(entered->begin(), entered->end(), [&](const GroundRect& r) { return r.center == area.center; });
    if (!known) entered->push_back(area);
  }
  return any;
}

void DriveArea::Entered(const GroundRect& rect, glm::vec2 start, glm::vec2 goal, std::vector<int>& out) const {
  for (std::size_t i = 0; i < keepOut.size(); ++i) {
    GroundRect area = keepOut[i];
    area.half -= kEdgeOfPaint;
    if (OverlapDepth(rect, area) <= 0) continue;
    if (keepOut[i].Outside(start) == 0 || keepOut[i].Outside(goal) == 0) continue;
    const int index = static_cast<int>(i);
    if (std::find(out.begin(), out.end(), index) == out.end()) out.push_back(index);
  }
}

}  // namespace parklot
