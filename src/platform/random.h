#pragma once
// Seeded pseudo-random sources. The game keeps one for its state and a second, seeded from
// the first, for looks only, so that a cosmetic draw never shifts what the game does.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace parklot {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed);

  void Reseed(std::uint64_t seed);

  std::uint32_t NextU32();

  // Uniform in [min, max); returns min when max <= min.
  int Range(int min, int max);
  // Uniform in [min, max], both ends included.
  float Range(float min, float max);
  // Uniform in [0, 1].
  float Value();

  // An opaque colour from uniformly drawn hue, saturation and value, each in [min, max].
  glm::vec4 ColorHSV(float hue_min, float hue_max, float sat_min, float sat_max, float val_min, float val_max);

  // Uniform over the solid unit ball.
  glm::vec3 InsideUnitSphere();

  // A fresh source whose sequence does not overlap this one's in practice; advances this one.
  Random Fork();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t stream_ = 0;
};

glm::vec4 HsvToRgb(float hue, float saturation, float value);

}  // namespace parklot
