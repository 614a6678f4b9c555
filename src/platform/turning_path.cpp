#include "platform/turning_path.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace parklot {
namespace {

constexpr double kTwoPi = 6.283185307179586;

double Mod2Pi(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}

// Worked in a plane of (u, v) = (z, x): there the heading is the usual counter-clockwise
// angle from the u axis, so the textbook formulas apply. The swap mirrors left and right,
// which does not matter: only the points of the drive leave this file.
enum class Piece { Left, Straight, Right };
struct Word {
  std::array<Piece, 3> pieces;
  std::array<double, 3> lengths;  // in radii; turns in radians
  bool valid = false;
};

Word Make(Piece a, Piece b, Piece c, double t, double p, double q) { return {{a, b, c}, {t, p, q}, true}; }

// The six candidate words for a start at the origin heading alpha, an end at distance d
// along the u axis heading beta (all in radii).
std::array<Word, 6> Candidates(double alpha, double beta, double d) {
  const double sa = std::sin(alpha), sb = std::sin(beta), ca = std::cos(alpha), cb = std::cos(beta);
  const double cab = std::cos(alpha - beta);
  std::array<Word, 6> words{};
  using P = Piece;
  if (const double p2 = 2 + d * d - 2 * cab + 2 * d * (sa - sb); p2 >= 0) {
    const double tmp = std::atan2(cb - ca, d + sa - sb);
    words[0] = Make(P::Left, P::Straight, P::Left, Mod2Pi(-alpha + tmp), std::sqrt(p2), Mod2Pi(beta - tmp));
  }
  if (const double p2 = 2 + d * d - 2 * cab + 2 * d * (sb - sa); p2 >= 0) {
    const double tmp = std::atan2(ca - cb, d - sa + sb);
    words[1] = Make(P::Right, P::Straight, P::Right, Mod2Pi(alpha - tmp), std::sqrt(p2), Mod2Pi(-beta + tmp));
  }
  if (const double p2 = -2 + d * d + 2 * cab + 2 * d * (sa + sb); p2 >= 0) {
    const double p = std::sqrt(p2);
    const double tmp = std::atan2(-ca - cb, d + sa + sb) - std::atan2(-2.0, p);
    words[2] = Make(P::Left, P::Straight, P::Right, Mod2Pi(-alpha + tmp), p, Mod2Pi(-beta + tmp));
  }
  if (const double p2 = -2 + d * d + 2 * cab - 2 * d * (sa + sb); p2 >= 0) {
    const double p = std::sqrt(p2);
    const double tmp = std::atan2(ca + cb, d - sa - sb) - std::atan2(2.0, p);
    words[3] = Make(P::Right, P::Straight, P::Left, Mod2Pi(alpha - tmp), p, Mod2Pi(beta - tmp));
  }
  if (const double c = (6 - d * d + 2 * cab + 2 * d * (sa - sb)) / 8; std::abs(c) <= 1) {
    const double p = Mod2Pi(kTwoPi - std::acos(c));
    const double t = Mod2Pi(alpha - std::atan2(ca - cb, d - sa + sb) + p / 2);
    words[4] = Make(P::Right, P::Left, P::Right, t, p, Mod2Pi(alpha - beta - t + p));
  }
  if (const double c = (6 - d * d + 2 * cab + 2 * d * (sb - sa)) / 8; std::abs(c) <= 1) {
    const double p = Mod2Pi(kTwoPi - std::acos(c));
    const double t = Mod2Pi(-alpha - std::atan2(ca - cb, d + sa - sb) + p / 2);
    words[5] = Make(P::Left, P::Right, P::Left, t, p, Mod2Pi(beta - alpha - t + p));
  }
  return words;
}

struct PlanePose {
  double u, v, phi;
};

// Drives `length` (in radii) of one piece from `pose`, on a unit radius.
PlanePose Drive(PlanePose pose, Piece piece, double length) {
  switch (piece) {
    case Piece::Left:
      return {pose.u + std::sin(pose.phi + length) - std::sin(pose.phi),
              pose.v - std::cos(pose.phi + length) + std::cos(pose.phi), pose.phi + length};
    case Piece::Right:
      return {pose.u - std::sin(pose.phi - length) + std::sin(pose.phi),
              pose.v + std::cos(pose.phi - length) - std::cos(pose.phi), pose.phi - length};
    case Piece::Straight:
      return {pose.u + length * std::cos(pose.phi), pose.v + length * std::sin(pose.phi), pose.phi};
  }
  return pose;
}

}  // namespace

std::optional<TurningPath> ShortestTurningPath(const GroundPose& from, const GroundPose& to, float radius, float step) {
  TurningPath path;
  if (!ShortestTurningPath(from, to, radius, path, step)) return std::nullopt;
  return path;
}

bool ShortestTurningPath(const GroundPose& from, const GroundPose& to, float radius, TurningPath& path, float step) {
  if (!(radius > 0) || !(step > 0) || !std::isfinite(radius)) return false;
  const double r = radius;
  const PlanePose start{from.position.y / r, from.position.x / r, glm::radians(static_cast<double>(from.heading))};
  const PlanePose goal{to.position.y / r, to.position.x / r, glm::radians(static_cast<double>(to.heading))};
  const double du = goal.u - start.u, dv = goal.v - start.v;
  const double d = std::hypot(du, dv);
  const double theta = d > 0 ? Mod2Pi(std::atan2(dv, du)) : 0;
  const double alpha = Mod2Pi(start.phi - theta), beta = Mod2Pi(goal.phi - theta);

  // Each word is driven out and kept only when it really ends on the goal pose, so a word
  // that a formula got wrong for some geometry can never be chosen.
  const Word* best = nullptr;
  double best_length = std::numeric_limits<double>::max();
  const auto words = Candidates(alpha, beta, d);
  for (const Word& word : words) {
    if (!word.valid) continue;
    PlanePose end = start;
    for (int i = 0; i < 3; ++i) end = Drive(end, word.pieces[i], word.lengths[i]);
    const double heading_miss = std::abs(std::remainder(end.phi - goal.phi, kTwoPi));
    if (std::hypot(end.u - goal.u, end.v - goal.v) > 1e-4 || heading_miss > 1e-4) continue;
    const double length = word.lengths[0] + word.lengths[1] + word.lengths[2];
    if (length < best_length) {
      best_length = length;
      best = &word;
    }
  }
  if (!best) return false;

  path.length = static_cast<float>(best_length * r);
  path.largestTurn = 0;
  path.points.clear();
  for (int i = 0; i < 3; ++i) {
    if (best->pieces[i] != Piece::Straight) {
      path.largestTurn = std::max(path.largestTurn, static_cast<float>(glm::degrees(best->lengths[i])));
    }
  }
  // One allocation for the points, not one each time the list outgrows itself.
  std::array<int, 3> steps_of{};
  std::size_t count = 1;
  for (int i = 0; i < 3; ++i) {
    steps_of[i] = static_cast<int>(std::ceil(best->lengths[i] * r / step));
    count += static_cast<std::size_t>(std::max(steps_of[i], 0));
  }
  path.points.reserve(count);
  path.points.push_back(from.position);
  PlanePose at = start;
  for (int i = 0; i < 3; ++i) {
    const double length = best->lengths[i];
    const int steps = steps_of[i];
    for (int s = 1; s <= steps; ++s) {
      const PlanePose p = Drive(at, best->pieces[i], length * s / steps);
      path.points.emplace_back(static_cast<float>(p.v * r), static_cast<float>(p.u * r));
    }
    at = Drive(at, best->pieces[i], length);
  }
  path.points.back() = to.position;
  return true;
}

GroundPose BackUp(const GroundPose& from, float distance, float radius, int bend) {
  const float h = glm::radians(from.heading);
  if (bend == 0 || !(radius > 0)) {
    return {from.position - glm::vec2(std::sin(h), std::cos(h)) * distance, from.heading};
  }
  const float s = bend > 0 ? 1.0f : -1.0f;
  const float turn = s * distance / radius;
  const glm::vec2 moved{std::cos(h) - std::cos(h + turn), std::sin(h + turn) - std::sin(h)};
  return {from.position - moved * (radius / s), from.heading + glm::degrees(turn)};
}

}  // namespace parklot
