/*
 * Builds a box, a cylinder and a wedge once and hands out references to them. Each maker passes
 * corners to a Builder, which stores six floats a vertex, position then normal, and three indices
 * a triangle. Faces never share vertices, so each keeps its own normal and edges stay sharp. All
 * three shapes fit the cube from -0.5 to 0.5 around the origin.
 */
#include "gl_meshes.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace parklot::app {
namespace {

struct Builder {
  MeshData data;

  std::uint32_t Add(glm::vec3 p, glm::vec3 n) {
    data.vertices.insert(data.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    // The new vertex's index: 12 floats stored make 12 / 6 - 1 = 1.
    return static_cast<std::uint32_t>(data.vertices.size() / 6 - 1);
  }
  // A flat face from its corners in order, with the given normal.
  void Face(const std::vector<glm::vec3>& corners, glm::vec3 normal) {
    const std::uint32_t first = Add(corners[0], normal);
    for (std::size_t i = 1; i < corners.size(); ++i) Add(corners[i], normal);
    // A fan around the first corner, so the face must be convex: four corners give (0, 1, 2) and
    // (0, 2, 3), shifted by first.
    for (std::uint32_t i = 1; i + 1 < corners.size(); ++i) data.indices.insert(data.indices.end(), {first, first + i, first + i + 1});
  }
};

MeshData MakeBox() {
  Builder b;
  const float h = 0.5f;
  // In all six faces the corners run counter-clockwise seen from outside, in agreement with the
  // normal.
  b.Face({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});
  b.Face({{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}, {0, 0, -1});
  b.Face({{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}}, {1, 0, 0});
  b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}, {-1, 0, 0});
  b.Face({{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}}, {0, 1, 0});
  b.Face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});
  return b.data;
}

MeshData MakeCylinder() {
  Builder b;
  constexpr int kSides = 16;
  std::vector<glm::vec3> top, bottom;
  for (int i = 0; i < kSides; ++i) {
    const float a0 = glm::two_pi<float>() * static_cast<float>(i) / kSides;
    const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / kSides;
    const glm::vec3 p0(0.5f * std::cos(a0), 0, 0.5f * std::sin(a0));
    const glm::vec3 p1(0.5f * std::cos(a1), 0, 0.5f * std::sin(a1));
    // p0 and p1 have y = 0, so normalising them gives the outward direction. Neighbouring strips
    // have equal normals along their common edge, which makes the 16 flat sides shade as one round
    // surface.
    const std::uint32_t v0 = b.Add(p0 + glm::vec3(0, -0.5f, 0), glm::normalize(p0));
    const std::uint32_t v1 = b.Add(p1 + glm::vec3(0, -0.5f, 0), glm::normalize(p1));
    const std::uint32_t v2 = b.Add(p1 + glm::vec3(0, 0.5f, 0), glm::normalize(p1));
    const std::uint32_t v3 = b.Add(p0 + glm::vec3(0, 0.5f, 0), glm::normalize(p0));
    b.data.indices.insert(b.data.indices.end(), {v0, v1, v2, v0, v2, v3});
    top.push_back(p0 + glm::vec3(0, 0.5f, 0));
    // Inserting at the front reverses the order, so the two caps wind in opposite directions.
    bottom.insert(bottom.begin(), p0 + glm::vec3(0, -0.5f, 0));
  }
  b.Face(top, {0, 1, 0});
  b.Face(bottom, {0, -1, 0});
  return b.data;
}

MeshData MakeWedge() {
  Builder b;
  const float h = 0.5f;
  // The slope falls from the top edge at the back (-z) to the bottom edge at the front, so its
  // normal leans equally up and forward, about (0, 0.71, 0.71).
  const glm::vec3 slope = glm::normalize(glm::vec3(0, 1, 1));
  b.Face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});
  b.Face({{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}, {0, 0, -1});
  b.Face({{-h, -h, h}, {h, -h, h}, {h, h, -h}, {-h, h, -h}}, slope);
  b.Face({{h, -h, h}, {h, -h, -h}, {h, h, -h}}, {1, 0, 0});
  b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, h, -h}}, {-1, 0, 0});
  return b.data;
}

}  // namespace

const MeshData& UnitMesh(MeshShape shape) {
  // The first call builds all three, whichever is asked for; being static, they keep the returned
  // references valid until the program ends.
  static const MeshData box = MakeBox();
  static const MeshData cylinder = MakeCylinder();
  static const MeshData wedge = MakeWedge();
  switch (shape) {
    case MeshShape::Box: return box;
    case MeshShape::Cylinder: return cylinder;
    case MeshShape::Wedge: return wedge;
  }
  // Reached only by a value outside the enum's handled cases, which gets the box.
  return box;
}

}  // namespace parklot::app
