#pragma once
// What the drawing passes share: the programs, the batches and the text cache, and the
// placing of flat quads in the world and on the screen.

#include "gl_batches.h"
#include "gl_program.h"
#include "ground_mesh.h"
#include "mesh_batch.h"
#include "text.h"

#include "platform/host.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "scenes/drivable_ground.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string_view>
#include <vector>

namespace parklot::app {

struct DrawContext {
  QuadBatch& quads;
  MeshBatch& meshes;
  GroundMesh& ground;
  const GlProgram& solid;
  TextCache& text;
  glm::ivec2 pixels{0};
  glm::mat4 screen{1};  // pixels, origin top left

  // The unit square on the x-z plane, for sprites and texts lying in the world; texture v
  // runs along +z.
  void GroundQuad(const glm::mat4& mvp, const QuadStyle& style) const;
  // A rectangle on the screen, min and max in pixels.
  void ScreenRect(glm::vec2 min, glm::vec2 max, const QuadStyle& style) const;
  // A text on the screen laid out in the box (min, max) in pixels; an empty box is a point.
  void ScreenText(std::string_view text, float pixelSize, glm::vec2 min, glm::vec2 max, TextAlign align,
                  glm::vec4 colour) const;
};

// What one frame draws, gathered in one walk of the scene in hierarchy order. Subtrees of a
// HUD layer or world canvas are drawn as UI, not as world things. One list serves every
// frame: it keeps its capacity, so a steady frame allocates nothing.
struct DrawList {
  struct PlacedCanvas {
    const WorldCanvas* canvas;
    CanvasPlacement where;
    std::size_t order;
  };

  std::vector<const area::DrivableGround*> grounds;
  std::vector<const MeshRenderer*> meshes;
  std::vector<const Component*> flats;  // SpriteRenderers and Labels lying in the world
  std::vector<const WorldCanvas*> canvases;
  std::vector<const HudLayer*> huds;
  std::vector<PlacedCanvas> placed;  // the canvases in view, for their pass

  // Where on the screen, in pixels, each world canvas and each sprite lying in the world was
  // drawn: kept only when asked for, so a picture can be checked against what made it.
  struct Drawn {
    const GameObject* object;
    glm::vec2 min;
    glm::vec2 max;
  };
  bool noteDrawn = false;
  std::vector<Drawn> drawnCanvases;
  std::vector<Drawn> drawnSprites;

  void Clear();
};
void GatherDrawList(const Scene& scene, DrawList& list);

void DrawMeshes(const DrawContext& ctx, const DrawList& list, const glm::mat4& viewProj);
// `pixelsPerUnit` is the screen height of one world unit at a view depth of one, so texts are
// drawn at about the size they show.
void DrawWorldFlats(const DrawContext& ctx, DrawList& list, const glm::mat4& viewProj, float pixelsPerUnit);
void DrawCanvases(const DrawContext& ctx, DrawList& list, const Camera& camera, const Viewport& viewport);
void DrawHuds(const DrawContext& ctx, const DrawList& list, const Viewport& viewport);
void DrawParticles(const DrawContext& ctx, const Scene& scene, const glm::mat4& viewProj, float pixelsPerUnit);

}  // namespace parklot::app
