/*
 * Turns a 64-bit seed into a repeatable sequence of numbers. NextU32 is the one place that steps
 * the state, and the ints, floats, colours and points are all built from its draws. The number and
 * order of draws is therefore part of the result: one draw more or less shifts whatever follows
 * until the next Reseed.
 */
#include "platform/random.h"

#include <algorithm>
#include <cmath>

namespace parklot {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

Random::Random(std::uint64_t seed) { Reseed(seed); }

void Random::Reseed(std::uint64_t seed) {
  std::uint64_t mix = seed;
  stream_ = (SplitMix(mix) << 1u) | 1u;  // the increment of a permuted congruential generator must be odd
  state_ = SplitMix(mix);
  // One step mixes stream_ into the state before the first number is handed out.
  NextU32();
}

std::uint32_t Random::NextU32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + stream_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The mask keeps the left shift below 32 when rot is 0; both halves are then the same word.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  const std::uint32_t limit = static_cast<std::uint32_t>(-span) % span;
  std::uint32_t r;
  // For a span of 10, limit is 2^32 mod 10 = 6, which leaves 4294967290 accepted draws, a multiple
  // of 10.
  do {
    r = NextU32();
  } while (r < limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + r % span);
}

float Random::Value() {
  // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes both 0 and 1 reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

glm::vec4 Random::ColorHSV(float hue_min, float hue_max, float sat_min, float sat_max, float val_min,
                           float val_max) {
  // Separate statements fix the order of the three draws.
  const float h = Range(hue_min, hue_max);
  const float s = Range(sat_min, sat_max);
  const float v = Range(val_min, val_max);
  return HsvToRgb(h, s, v);
}

glm::vec3 Random::InsideUnitSphere() {
  for (;;) {
    const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

Random Random::Fork() {
  const std::uint64_t hi = NextU32();
  const std::uint64_t lo = NextU32();
  return Random((hi << 32) | lo);
}

glm::vec4 HsvToRgb(float hue, float saturation, float value) {
  hue = hue - std::floor(hue);
  saturation = std::clamp(saturation, 0.0f, 1.0f);
  const float h6 = hue * 6.0f;
  // A tiny negative hue can round to exactly 1 above, making h6 = 6; the remainder sends it to
  // sector 0.
  const int sector = static_cast<int>(h6) % 6;
  const float f = h6 - std::floor(h6);
  const float p = value * (1 - saturation);
  const float q = value * (1 - saturation * f);
  const float t = value * (1 - saturation * (1 - f));
  switch (sector) {
    case 0: return {value, t, p, 1};
    case 1: return {q, value, p, 1};
    case 2: return {p, value, t, 1};
    case 3: return {p, q, value, 1};
    case 4: return {t, p, value, 1};
    default: return {value, p, q, 1};
  }
}

}  // namespace parklot
