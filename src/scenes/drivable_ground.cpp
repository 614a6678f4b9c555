/*
 * Replaces the stored triangles with those cut from the new pieces, joined in one flat list.
 */
#include "scenes/drivable_ground.h"

namespace parklot::area {

void DrivableGround::SetPieces(const std::vector<std::vector<glm::vec2>>& pieces) {
  triangles_.clear();
  for (const auto& piece : pieces) {
    for (const auto& triangle : Triangulate(piece)) triangles_.push_back(triangle);
  }
}

}  // namespace parklot::area
