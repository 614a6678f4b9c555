#pragma once
// The lot's drivable ground: the asphalt the renderer paints and the cars' navigation covers.
// Pieces are simple polygons of ground points (x, z) at height 0.

#include "platform/object.h"
#include "scenes/ground_geometry.h"

#include <glm/vec4.hpp>

#include <vector>

namespace parklot::area {

class DrivableGround : public Component {
 public:
  glm::vec4 colour{0.3f, 0.31f, 0.34f, 1};

  // Cuts the pieces into triangles once, for drawing and navigation.
  void SetPieces(const std::vector<std::vector<glm::vec2>>& pieces);
  const std::vector<Triangle>& triangles() const { return triangles_; }

 private:
  std::vector<Triangle> triangles_;
};

}  // namespace parklot::area
