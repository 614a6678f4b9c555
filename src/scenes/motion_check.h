#pragma once
// Watches every car of the running area frame by frame and keeps the worst of what a player
// would see go wrong: two cars passing into each other, a car over the kerb, a parked car
// outside its stall or askew in it. The headless game runs it in tests and long simulations.

#include "platform/scene.h"

#include <set>
#include <string>
#include <utility>

namespace parklot {

struct MotionFigures {
  // Below this, in units, a figure is rounding and not counted as an incident.
  static constexpr float kTolerance = 0.05f;
  long frames = 0;
  long parkedFrames = 0;     // car-frames measured standing in a stall
  float overlap = 0;         // deepest overlap of two car footprints, units
  float offGround = 0;       // farthest a footprint corner lay outside the drivable ground
  float offGroundLeaving = 0;  // the same for cars backing away from their bay after giving up
  float outsideStall = 0;    // farthest a parked car's corner lay outside its stall
  float headingError = 0;    // largest turn of a parked car off its stall's direction, degrees
  long overlaps = 0;         // times two cars came to overlap by more than kTolerance
  long offGrounds = 0;       // times a car came to lie off the ground by more than kTolerance,
                             // cars that gave up included
  std::string overlapWhere;  // the two cars and the game time of the deepest overlap
  std::string offGroundWhere;  // the car, its place on the ground and the game time of the worst

  // One line: "motion frames N overlap X (N times) off-ground X (N times) (leaving X) stall X
  // heading X", then where the worst overlap and the worst off the ground (not leaving) happened.
  std::string Line() const;
};

class MotionCheck {
 public:
  // Measures the scene as it stands after a frame.
  void Frame(const Scene& scene, double gameTime);
  const MotionFigures& figures() const { return figures_; }

 private:
  MotionFigures figures_;
  // The pairs of cars overlapping and the cars off the ground at the last frame.
  std::set<std::pair<const void*, const void*>> overlapping_;
  std::set<const void*> off_;
};

}  // namespace parklot
