/*
 * Spawn lays out the particles once, OnFrame then moves them and adds to the age, and Alpha is
 * worked out from that age whenever asked.
 */
#include "platform/particles.h"

#include "platform/host.h"
#include "platform/random.h"
#include "platform/scene.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace parklot {

ParticleBurst& ParticleBurst::Spawn(Scene& scene, const glm::vec3& at, const glm::vec4& colour, int count,
                                    std::uint64_t seed) {
  GameObject& object = scene.CreateObject("Burst");
  object.SetPosition(at);
  auto& burst = object.AddComponent<ParticleBurst>();
  burst.colour = colour;
  // The order of draws is part of the look: adding or moving one changes the burst a given seed
  // gives.
  Random spray(seed);
  // A negative count would become a huge size in the cast.
  burst.particles.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    // Evenly round the circle with a little jitter, thrown up and out like confetti.
    const float angle = glm::two_pi<float>() * (static_cast<float>(i) + spray.Range(-0.3f, 0.3f)) /
                        static_cast<float>(count);
    const float speed = spray.Range(3.0f, 6.0f);
    Particle p;
    p.position = at;
    p.velocity = {std::cos(angle) * speed, spray.Range(3.5f, 6.5f), std::sin(angle) * speed};
    p.size = spray.Range(0.45f, 0.75f);
    burst.particles.push_back(p);
  }
  return burst;
}

float ParticleBurst::Alpha() const {
  // With a lifetime of 0.5, age 0.1 gives 1.6, clamped to 1, and age 0.4 gives 0.4.
  const float half = lifetime * 0.5f;
  return std::clamp((lifetime - age) / half, 0.0f, 1.0f);
}

void ParticleBurst::OnFrame() {
  const float dt = host().time().deltaTime;
  age += dt;
  for (Particle& p : particles) {
    p.velocity.y -= kGravity * dt;
    p.position += p.velocity * dt;
  }
  // Alpha is 0 by now, so nothing visibly pops out.
  if (age >= lifetime) scene().Destroy(gameObject());
}

}  // namespace parklot
