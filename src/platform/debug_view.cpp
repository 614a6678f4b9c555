/*
 * Turns the scene into coloured line loops, built afresh on each call: mesh outlines, enabled box
 * colliders and enabled footprints are each reduced to rings of points, which Loop closes into
 * lines.
 */
#include "platform/debug_view.h"

#include "platform/footprint.h"
#include "platform/navigation.h"
#include "platform/render.h"

#include <algorithm>

namespace parklot {
namespace {

constexpr glm::vec4 kMesh{0.25f, 0.6f, 1.0f, 1};
constexpr glm::vec4 kTapArea{1.0f, 0.85f, 0.2f, 1};
constexpr glm::vec4 kFootprint{1.0f, 1.0f, 1.0f, 1};
constexpr glm::vec4 kClaim{1.0f, 0.4f, 0.9f, 1};
// Lifted off the ground so the lines show over the paint.
constexpr float kLift = 0.08f;

void Loop(DebugPicture& picture, const std::vector<glm::vec3>& points, glm::vec4 colour) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The modulo joins the last point back to the first: with four points, i = 3 gives the line
    // from 3 to 0.
    picture.lines.push_back({points[i], points[(i + 1) % points.size()], colour});
  }
}

void Rect(DebugPicture& picture, const GroundRect& rect, float y, glm::vec4 colour) {
  std::vector<glm::vec3> points;
  // A ground corner's y is the world's z.
  for (const glm::vec2& c : rect.Corners()) points.emplace_back(c.x, y, c.y);
  Loop(picture, points, colour);
}

}  // namespace

DebugPicture SceneDebugPicture(Scene& scene) {
  DebugPicture picture;
  if (const NavMesh* mesh = FindNavMesh(scene)) {
    // Taken by value, so the lift raises a copy and not the mesh's own outline.
    for (auto outline : mesh->Outlines()) {
      for (glm::vec3& p : outline) p.y += kLift;
      Loop(picture, outline, kMesh);
    }
  }
  for (const BoxCollider* box : scene.FindAll<BoxCollider>(false)) {
    if (!box->enabled()) continue;
    const GameObject& object = box->gameObject();
    const glm::vec3 h = box->size * 0.5f;
    std::vector<glm::vec3> points;
    // The corners go round the bottom face in turn; in another order Loop would draw its
    // diagonals.
    for (const glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
      glm::vec3 p = object.TransformPoint(box->center + glm::vec3(c.x * h.x, -h.y, c.y * h.z));
      // A corner sunk to -0.5 is drawn at 0.08, one raised to 2 at 2.08.
      p.y = std::max(p.y, 0.0f) + kLift;
      points.push_back(p);
    }
    Loop(picture, points, kTapArea);
  }
  for (const Footprint* footprint : scene.FindAll<Footprint>(false)) {
    if (!footprint->enabled()) continue;
    Rect(picture, footprint->Now(), kLift, kFootprint);
    for (const GroundRect& claim : footprint->claim()) Rect(picture, claim, kLift, kClaim);
  }
  return picture;
}

}  // namespace parklot
