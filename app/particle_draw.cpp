// Particle bursts: each particle a round dot over the world, sized by its distance from the
// camera and faded with its burst.

#include "draw_context.h"

#include "platform/particles.h"

namespace parklot::app {

void DrawParticles(const DrawContext& ctx, const Scene& scene, const glm::mat4& viewProj, float pixelsPerUnit) {
  const glm::vec2 half = glm::vec2(ctx.pixels) * 0.5f;
  for (const ParticleBurst* burst : scene.Each<ParticleBurst>(false)) {
    if (!burst->enabled()) continue;
    QuadStyle style;
    style.shape = QuadShape::Circle;
    style.colour = burst->colour;
    style.colour.a *= burst->Alpha();
    if (style.colour.a <= 0) continue;
    for (const ParticleBurst::Particle& p : burst->particles) {
      const glm::vec4 clip = viewProj * glm::vec4(p.position, 1);
      if (clip.w <= 1e-4f) continue;  // behind the camera
      const glm::vec2 at{(clip.x / clip.w + 1) * half.x, (1 - clip.y / clip.w) * half.y};
      const float radius = 0.5f * p.size * pixelsPerUnit / clip.w;
      ctx.ScreenRect(at - radius, at + radius, style);
    }
  }
  ctx.quads.Flush();
}

}  // namespace parklot::app
