/*
 * Shows the next thing to buy with its price and how much of it the money covers, and holds a
 * marker over it in the world. The first frame, a money change and a short timer each run the full
 * Refresh, which stores the goal in goal_. Frames in between only place the marker again, because
 * the camera may have moved. The button's listener reads the same goal_ and slides the camera
 * towards it.
 */
#include "presentation/goal_bar.h"

#include "platform/host.h"
#include "platform/render.h"
#include "presentation/ui_controller.h"
#include "state/game_manager.h"
#include "state/money_rounding.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace parklot {
namespace {

constexpr double kRefreshSeconds = 0.25;

}  // namespace

std::string GoalName(NextGoal::Kind kind) {
  switch (kind) {
    case NextGoal::Kind::Slot: return "SLOT";
    case NextGoal::Kind::Bay: return "BAY";
    case NextGoal::Kind::Gate: return "NEW AREA";
  }
  return {};
}

void GoalBar::OnFirstFrame() {
  Listen(GameManager::OnMoneyChanged, [this] { Refresh(); });
  if (button) button->AddListener([this] { FocusGoal(); });
  Refresh();
}

void GoalBar::OnFrame() {
  // Real time keeps the refresh going when game time is slowed or stopped.
  sinceRefresh_ += host().time().realDeltaTime;
  if (sinceRefresh_ >= kRefreshSeconds) {
    Refresh();
  } else {
    PlaceMarker();
  }
}

void GoalBar::Refresh() {
  // Any refresh restarts the wait, so one set off by a money change also puts off the timed one.
  sinceRefresh_ = 0;
  goal_ = FindNextGoal(scene());
  const AreaProgress progress = FindAreaProgress(scene());
  if (txtProgress) txtProgress->text = fmt::format("{} / {} slots", progress.slotsBought, progress.slots);
  if (panel) panel->SetActive(static_cast<bool>(goal_));
  if (goal_) {
    const float money = GameManager::instance ? GameManager::instance->Money() : 0;
    if (txtGoal) txtGoal->text = "NEXT: " + GoalName(goal_.kind);
    if (txtPrice) txtPrice->text = FormatMoney(goal_.price);
    // Money 50 against a price of 200 fills 0.25; a price of zero or less counts as full, which
    // also avoids dividing by zero.
    if (fill) fill->fillAmount = goal_.price > 0 ? std::clamp(money / goal_.price, 0.0f, 1.0f) : 1.0f;
  }
  PlaceMarker();
}

void GoalBar::PlaceMarker() {
  if (!marker) return;
  UIController* hud = UIController::instance;
  // Null when there is no goal, no HUD or no main camera; the return below then protects the uses
  // of goal_.object and hud.
  const Camera* camera = goal_ && hud ? Camera::Main(scene()) : nullptr;
  marker->SetActive(camera != nullptr);
  if (!camera) return;
  const glm::vec3 over = goal_.object->position() + glm::vec3(0, kMarkerHeight, 0);
  if (!hud->canvas) {
    // Left to the HUD, which says once why it cannot place the point.
    marker->SetLocalPosition(glm::vec3(hud->WorldToCanvasPosition(over), 0));
    return;
  }
  const HudLayer& layer = *hud->canvas;
  const Viewport& screen = camera->host().viewport();
  const CameraMatrices matrices = camera->Matrices(UIController::Aspect(screen));
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
  // The projection is worked out again only when one of its inputs differs bit for bit from the
  // kept ones. A new input to it must join both this test and kept_, or the marker would stay at
  // an outdated spot.
  if (!kept_.valid || !same(kept_.over, over) || !same(kept_.camera.view, matrices.view) ||
      !same(kept_.camera.projection, matrices.projection) || kept_.width != screen.width ||
      kept_.height != screen.height || !same(kept_.layerSize, layer.size) || !same(kept_.layerPivot, layer.pivot)) {
    kept_ = {over, matrices, screen.width, screen.height, layer.size, layer.pivot,
             UIController::WorldToCanvasPosition(layer, matrices, screen, over), true};
  }
  marker->SetLocalPosition(glm::vec3(kept_.at, 0));
}

bool GoalBar::GroundInView(glm::vec3& point) const {
  const Camera* camera = Camera::Main(scene());
  if (!camera) return false;
  const Viewport& screen = host().viewport();
  const float aspect = screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 1;
  const Ray ray = camera->ViewportPointToRay({0.5f, 0.5f}, aspect);
  // A level or rising ray never meets the ground plane y = 0, and a nearly level one would divide
  // by almost zero.
  if (ray.direction.y >= -1e-4f) return false;
  // From height 20 with direction y -0.8 the factor is 25, which brings y to 0.
  point = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
  return true;
}

bool GoalBar::FocusGoal() {
  Camera* camera = Camera::Main(scene());
  if (!goal_ || !camera) return false;
  const Viewport& screen = host().viewport();
  const float aspect = screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 1;
  const glm::vec3 at = camera->WorldToViewportPoint(goal_.object->position(), aspect);
  // A point behind the camera can still project into the 0 to 1 range, so its depth must be
  // positive too.
  const bool onScreen = at.z > 0 && at.x >= kEdge && at.x <= 1 - kEdge && at.y >= kEdge && at.y <= 1 - kEdge;
  glm::vec3 centre;
  if (onScreen || !GroundInView(centre)) return false;
  // Slides over the ground, keeping the height and the tilt, so the goal comes to the middle.
  const glm::vec3 target = goal_.object->position();
  // The tilt stays fixed, so moving the camera by this shift moves the ground point in its centre
  // by the same amount.
  const glm::vec3 shift{target.x - centre.x, 0, target.z - centre.z};
  GameObject& eye = camera->gameObject();
  host().tweens().Move(eye, eye.position() + shift, kPanSeconds).SetEase(Ease::InOutSine).SetRealTime();
  return true;
}

}  // namespace parklot
