#pragma once
// Draws what the scene holds, once a frame, in this order:
//   1. the camera's background;
//   2. meshes (with their first material's colour): opaque ones nearest first, then the
//      drivable ground where they leave it uncovered, then see-through ones;
//   3. sprites and texts lying in the world, in hierarchy order, over the ground;
//   4. particle bursts over the world, then world overlays (WorldCanvas), turned to face
//      the camera, the farthest first;
//   5. the HUD, in hierarchy order, with fills and opacity groups;
//   6. the advert's full-screen card, when an advert shows;
//   7. the pause card, while the player has paused.
// Cylinders stand on their y axis, wedges slope down toward +z (see gl_meshes.h).

#include "ad_card.h"
#include "draw_context.h"
#include "gl_batches.h"
#include "gl_program.h"
#include "ground_mesh.h"
#include "mesh_batch.h"
#include "pause_card.h"
#include "text.h"

#include "platform/host.h"

namespace parklot::app {

class Renderer {
 public:
  // Needs a current OpenGL 3.3 context; throws std::runtime_error naming what failed.
  explicit Renderer(TextCache& text);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void Draw(Scene& scene, const Viewport& viewport, const AdCard* card, const PauseCard* pause = nullptr);
  // The debug view over the world: navigation mesh, tap areas, footprints, planned paths.
  void ShowDebug(bool show) { show_debug_ = show; }
  // Keeps, from the next frame on, where each world canvas and world sprite was drawn.
  void NoteDrawn(bool note) { list_.noteDrawn = note; }
  const std::vector<DrawList::Drawn>& drawnCanvases() const { return list_.drawnCanvases; }
  const std::vector<DrawList::Drawn>& drawnSprites() const { return list_.drawnSprites; }
  bool showingDebug() const { return show_debug_; }

 private:
  void DrawDebug(Scene& scene, const glm::mat4& viewProj, const Viewport& viewport);

  TextCache& text_;
  GlProgram solid_;
  GlProgram flat_;
  GroundMesh ground_;
  MeshBatch meshes_;
  QuadBatch quads_;
  DrawList list_;
  bool show_debug_ = false;
};

}  // namespace parklot::app
