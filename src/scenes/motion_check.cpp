/*
 * Measures the cars of the pool once per frame and folds the results into running worst values and
 * incident counts. Frame first gathers the footprints of the active cars, then checks each against
 * the drivable ground, against its stall if it is parked, and against the cars after it in the
 * list. The sets of overlapping pairs and off-ground cars are carried from one frame to the next,
 * so that an incident lasting many frames is counted once. Frames must therefore be passed in the
 * order they were played.
 */
#include "scenes/motion_check.h"

#include "parking/car_controller.h"
#include "parking/car_pool.h"
#include "parking/parking_place.h"
#include "platform/drive_route.h"
#include "platform/footprint.h"
#include "platform/render.h"
#include "scenes/drivable_ground.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace parklot {

std::string MotionFigures::Line() const {
  // Each "where" text is empty until a worst case has been recorded, and its label is then left
  // out with it.
  return fmt::format("motion frames {} overlap {:.3f} ({} times) off-ground {:.3f} ({} times) (leaving {:.3f}) "
                     "stall {:.3f} heading {:.2f}{}{}{}{}",
                     frames, overlap, overlaps, offGround, offGrounds, offGroundLeaving, outsideStall, headingError,
                     overlapWhere.empty() ? "" : " worst ", overlapWhere,
                     offGroundWhere.empty() ? "" : " off-ground at ", offGroundWhere);
}

void MotionCheck::Frame(const Scene& scene, double gameTime) {
  ++figures_.frames;
  // A frame without a pool still counts as a frame, but leaves the figures and the remembered
  // incidents as they were.
  if (!CarPool::instance) return;
  const auto* ground = scene.FindFirst<area::DrivableGround>();

  struct Placed {
    const CarController* car;
    GroundRect rect;
  };
  // Footprints are taken once, up front, so every check of this frame compares the same
  // rectangles.
  std::vector<Placed> cars;
  std::set<std::pair<const void*, const void*>> overlapping;
  std::set<const void*> off_now;
  for (const CarController* car : CarPool::instance->pool) {
    if (!car->gameObject().activeInHierarchy()) continue;
    const auto* footprint = car->gameObject().GetComponent<Footprint>();
    if (!footprint) continue;
    cars.push_back({car, footprint->Now()});
  }

  for (std::size_t i = 0; i < cars.size(); ++i) {
    const GroundRect& rect = cars[i].rect;
    const CarController& car = *cars[i].car;
    if (ground) {
      float off = 0;
      for (const glm::vec2& corner : rect.Corners()) off = std::max(off, DistanceOutside(ground->triangles(), corner));
      // Leaving cars have a figure of their own, so their excursions cannot hide the worst of the
      // others.
      float& worst = car.IsLeaving() ? figures_.offGroundLeaving : figures_.offGround;
      // This has to come before worst is raised below, as afterwards off could no longer exceed
      // it.
      if (off > worst && !car.IsLeaving()) {
        figures_.offGroundWhere = fmt::format("{}({}) ({:.1f}, {:.1f}) at {:.2f}s", car.gameObject().name(),
                                              static_cast<int>(car.state), rect.center.x, rect.center.y, gameTime);
      }
      worst = std::max(worst, off);
      // One time off lasts until the car is wholly back on, so a wobble at the edge counts once.
      if (off > 0 && (off_.count(&car) || off > MotionFigures::kTolerance)) {
        // With a tolerance of 0.05, distances of 0.06, 0.03 and 0.06 in successive frames count
        // once; 0.06, 0 and 0.06 count twice, because the 0 drops the car from the set.
        if (!off_.count(&car)) ++figures_.offGrounds;
        off_now.insert(&car);
      }
    }
    if (car.state == CarController::State::parked && car.parkedPlace) {
      ++figures_.parkedFrames;
      const GameObject& place = car.parkedPlace->gameObject();
      const auto* box = place.GetComponent<BoxCollider>();
      GroundRect stall;
      // The ground is the x-z plane, so world z becomes the rectangle's y.
      stall.center = {place.position().x, place.position().z};
      stall.heading = HeadingOf(place);
      if (box) stall.half = {box->size.x * 0.5f, box->size.z * 0.5f};
      for (const glm::vec2& corner : rect.Corners()) figures_.outsideStall = std::max(figures_.outsideStall, stall.Outside(corner));
      // The remainder folds the difference into -180 to 180, so headings of 359 and 1 degrees are
      // 2 apart and not 358.
      const float turn = std::abs(std::remainder(rect.heading - stall.heading, 360.0f));
      figures_.headingError = std::max(figures_.headingError, turn);
    }
    // Starting at i + 1 visits each pair once. The pair's key puts the car earlier in the pool
    // first, so finding it again next frame relies on the pool keeping its order.
    for (std::size_t j = i + 1; j < cars.size(); ++j) {
      const float depth = OverlapDepth(rect, cars[j].rect);
      // Likewise one overlap lasts until the two are wholly apart.
      const std::pair<const void*, const void*> pair{&car, cars[j].car};
      if (depth > 0 && (overlapping_.count(pair) || depth > MotionFigures::kTolerance)) {
        if (!overlapping_.count(pair)) ++figures_.overlaps;
        overlapping.insert(pair);
      }
      if (depth > figures_.overlap) {
        figures_.overlap = depth;
        const auto describe = [](const CarController& c) {
          return fmt::format("{}({})", c.gameObject().name(), static_cast<int>(c.state));
        };
        figures_.overlapWhere = fmt::format("{} {} at {:.2f}s", describe(car), describe(*cars[j].car), gameTime);
      }
    }
  }
  // The sets are replaced, not merged, so a car that was deactivated drops out and would count
  // anew. The pointers in them are only compared, never followed.
  overlapping_ = std::move(overlapping);
  off_ = std::move(off_now);
}

}  // namespace parklot
