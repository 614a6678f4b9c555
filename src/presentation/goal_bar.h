#pragma once
// The HUD's next goal: what to buy next (the cheapest slot, bay or gate in view), a bar of the
// money toward its price, a marker over it in the lot, and how many of the area's slots are
// bought. Tapping it pans the camera to the goal when the goal is off screen.

#include "economy/next_goal.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <glm/vec3.hpp>

#include <string>

namespace parklot {

// "SLOT", "BAY" or "NEW AREA".
std::string GoalName(NextGoal::Kind kind);

class GoalBar : public Component {
 public:
  static constexpr float kPanSeconds = 0.4f;
  // The marker floats this high over the goal, in world units.
  static constexpr float kMarkerHeight = 2.5f;
  // A goal nearer the screen's edge than this share of it counts as off screen.
  static constexpr float kEdge = 0.08f;

  GameObject* panel = nullptr;  // the bar itself; hidden when nothing is left to buy
  Label* txtGoal = nullptr;
  Label* txtPrice = nullptr;
  Image* fill = nullptr;
  Label* txtProgress = nullptr;
  Button* button = nullptr;
  GameObject* marker = nullptr;  // a direct child of the HUD layer

  const NextGoal& goal() const { return goal_; }

  // Looks again for the goal and redraws; the HUD also does it a few times a second, as
  // chains reveal and adverts unlock without a change of money.
  void Refresh();
  // Pans the camera to the goal if it is off screen; true when it pans.
  bool FocusGoal();

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void PlaceMarker();
  // Where the camera looks at the ground, or none when it looks above the horizon.
  bool GroundInView(glm::vec3& point) const;

  NextGoal goal_;
  double sinceRefresh_ = 0;
  // Where the marker was last placed and all it was worked out from, bit for bit: the goal
  // and the camera mostly stand still for many frames.
  struct KeptPlace {
    glm::vec3 over{0};
    CameraMatrices camera;
    int width = 0, height = 0;
    glm::vec2 layerSize{0}, layerPivot{0};
    glm::vec2 at{0};
    bool valid = false;
  };
  KeptPlace kept_;
};

}  // namespace parklot
