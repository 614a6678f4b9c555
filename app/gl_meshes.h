#pragma once
// The shapes meshes are made of, kept on the CPU and batched per frame:
//   - box: unit cube centred on the origin;
//   - cylinder: unit diameter and height, its axis along y, centred on the origin;
//   - wedge: the unit cube cut along a diagonal, full height at the back (-z) sloping to
//     nothing at the front (+z), like a windscreen.

#include "platform/render.h"

#include <cstdint>
#include <vector>

namespace parklot::app {

struct MeshData {
  std::vector<float> vertices;  // position xyz, normal xyz
  std::vector<std::uint32_t> indices;
};

const MeshData& UnitMesh(MeshShape shape);

}  // namespace parklot::app
