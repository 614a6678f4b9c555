// The world passes: meshes, and the sprites and texts that lie on the ground.

#include "draw_context.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

namespace parklot::app {
namespace {

// Light from above, a little from the left and the camera's side.
const glm::vec3 kToLight = glm::normalize(glm::vec3(-0.35f, 1.0f, -0.45f));

void Gather(const GameObject& object, DrawList& list) {
  if (!object.activeInHierarchy() || object.isDestroyed()) return;
  if (const auto* hud = object.GetComponent<HudLayer>(); hud && hud->enabled()) {
    list.huds.push_back(hud);
    return;
  }
  if (const auto* canvas = object.GetComponent<WorldCanvas>(); canvas && canvas->enabled()) {
    list.canvases.push_back(canvas);
    return;
  }
  for (const auto& component : object.components()) {
    if (!component->enabled()) continue;
    if (const auto* ground = dynamic_cast<const area::DrivableGround*>(component.get())) {
      list.grounds.push_back(ground);
    } else if (const auto* mesh = dynamic_cast<const MeshRenderer*>(component.get())) {
      if (mesh->visible && !mesh->materials.empty()) list.meshes.push_back(mesh);
    } else if (dynamic_cast<const SpriteRenderer*>(component.get()) || dynamic_cast<const Label*>(component.get())) {
      list.flats.push_back(component.get());
    }
  }
  for (const GameObject* child : object.children()) Gather(*child, list);
}

void AddMesh(const DrawContext& ctx, const MeshRenderer& mesh, const glm::mat4& viewProj) {
  const glm::mat4 model = glm::scale(glm::translate(mesh.gameObject().localToWorld(), mesh.offset), mesh.size);
  ctx.meshes.Add(mesh.shape, model, mesh.materials.front().colour, (viewProj * model[3]).w);
}

// The unit square on the x-z plane a ground quad is drawn from, corner by corner.
constexpr glm::vec4 kGroundQuad[4] = {{-0.5f, 0, -0.5f, 1}, {0.5f, 0, -0.5f, 1}, {0.5f, 0, 0.5f, 1}, {-0.5f, 0, 0.5f, 1}};

}  // namespace

void DrawContext::GroundQuad(const glm::mat4& mvp, const QuadStyle& style) const {
  const glm::vec4 corners[4] = {mvp * kGroundQuad[0], mvp * kGroundQuad[1], mvp * kGroundQuad[2], mvp * kGroundQuad[3]};
  quads.Add(corners, style);
}

void DrawList::Clear() {
  grounds.clear();
  meshes.clear();
  flats.clear();
  canvases.clear();
  huds.clear();
  placed.clear();
  drawnCanvases.clear();
  drawnSprites.clear();
}

void GatherDrawList(const Scene& scene, DrawList& list) {
  list.Clear();
  scene.ForEachRoot([&](const GameObject& root) { Gather(root, list); });
}

void DrawMeshes(const DrawContext& ctx, const DrawList& list, const glm::mat4& viewProj) {
  ctx.solid.Use();
  glUniformMatrix4fv(ctx.solid.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(ctx.solid.Uniform("uToLight"), 1, glm::value_ptr(kToLight));
  // A see-through ground lies under everything and hides nothing.
  glDepthMask(GL_FALSE);
  ctx.ground.Draw(list.grounds, ctx.solid, false);
  // Opaque meshes replace what they cover: no blending to pay for. An opaque ground comes
  // after them in the same state, where they hide it.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  for (const MeshRenderer* mesh : list.meshes) {
    if (mesh->materials.front().colour.a >= 1) AddMesh(ctx, *mesh, viewProj);
  }
  ctx.meshes.DrawNearestFirst(ctx.solid);
  ctx.ground.Draw(list.grounds, ctx.solid, true);
  glEnable(GL_BLEND);
  // See-through meshes after the solid ones, without hiding what lies behind them.
  glDepthMask(GL_FALSE);
  for (const MeshRenderer* mesh : list.meshes) {
    const float a = mesh->materials.front().colour.a;
    if (a > 0 && a < 1) AddMesh(ctx, *mesh, viewProj);
  }
  ctx.meshes.DrawInOrder(ctx.solid);
}

void DrawWorldFlats(const DrawContext& ctx, DrawList& list, const glm::mat4& viewProj, float pixelsPerUnit) {
  // Flats lie on the ground: they test against depth (cars hide them) but write none, so
  // among themselves hierarchy order decides what lies on top.
  glDepthMask(GL_FALSE);
  for (const Component* flat : list.flats) {
    const glm::mat4 world = flat->gameObject().localToWorld();
    if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(flat)) {
      QuadStyle style;
      style.colour = sprite->colour;
      style.shape = ShapeOfSprite(sprite->sprite);
      style.size = sprite->size;
      const glm::mat4 mvp = viewProj * glm::scale(world, glm::vec3(sprite->size.x, 1, sprite->size.y));
      ctx.GroundQuad(mvp, style);
      if (list.noteDrawn) {
        // The quad's corners as GroundQuad places them, from clip space to pixels.
        glm::vec2 low{std::numeric_limits<float>::max()}, high{std::numeric_limits<float>::lowest()};
        bool behind = false;
        for (const glm::vec4& corner : kGroundQuad) {
          const glm::vec4 clip = mvp * corner;
          if (clip.w <= 0) behind = true;
          const glm::vec2 ndc = glm::vec2(clip) / clip.w;
          const glm::vec2 px{(ndc.x + 1) * 0.5f * static_cast<float>(ctx.pixels.x), (1 - ndc.y) * 0.5f * static_cast<float>(ctx.pixels.y)};
          low = glm::min(low, px);
          high = glm::max(high, px);
        }
        if (!behind) list.drawnSprites.push_back({&flat->gameObject(), low, high});
      }
    } else if (const auto* label = static_cast<const Label*>(flat); !label->text.empty()) {
      // The object's scale is in `world` already; it only counts here for the size drawn at.
      const float em = label->fontSize / 100;
      const float depth = (viewProj * world[3]).w;
      if (depth <= 0) continue;
      const float shown = em * std::abs(flat->gameObject().lossyScale().z) * pixelsPerUnit / depth;
      const TextSprite* texture = ctx.text.Get(label->text, shown, 0, label->align);
      if (!texture) continue;
      const glm::vec2 size = glm::vec2(texture->width, texture->height) * (em / static_cast<float>(texture->pixelSize));
      const float shift = label->align == TextAlign::Left ? size.x * 0.5f : label->align == TextAlign::Right ? -size.x * 0.5f : 0;
      QuadStyle style;
      style.colour = label->colour;
      style.shape = QuadShape::Text;
      style.texture = texture->texture;
      style.uv = texture->uv;
      style.size = size;
      const glm::mat4 model = glm::scale(glm::translate(world, glm::vec3(shift, 0, 0)), glm::vec3(size.x, 1, size.y));
      ctx.GroundQuad(viewProj * model, style);
    }
  }
  ctx.quads.Flush();
}

}  // namespace parklot::app
