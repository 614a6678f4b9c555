#pragma once
// A burst of small round particles thrown out from a point in the world, for a moment that
// should feel good (a purchase). It lives for `lifetime` seconds of game time, then removes
// its own object. The renderer draws each particle as a dot of `size` world units, faded by
// Alpha(); the state is plain data, so tests can read where the particles are.

#include "platform/object.h"
#include "platform/small_blocks.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace parklot {

class ParticleBurst : public Component {
 public:
  struct Particle {
    glm::vec3 position{0};
    glm::vec3 velocity{0};
    float size = 0.25f;
  };

  static constexpr float kGravity = 9.0f;

  glm::vec4 colour{1, 0.78f, 0.24f, 1};
  float lifetime = 0.5f;
  float age = 0;
  SmallVector<Particle> particles;  // bursts come and go with every purchase

  // A burst of `count` particles at `at`. The spray's directions come from `seed`, so the
  // same burst looks the same in every run and draws nothing from the game's random sources.
  static ParticleBurst& Spawn(Scene& scene, const glm::vec3& at, const glm::vec4& colour, int count,
                              std::uint64_t seed);

  // 1 at the start, fading to 0 over the second half of the burst's life.
  float Alpha() const;

 protected:
  void OnFrame() override;
};

}  // namespace parklot
