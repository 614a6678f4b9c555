// The HUD's next goal: a bar under the money, and its marker over the lot.

#include "presentation/goal_bar.h"
#include "scenes/hud_scene.h"
#include "scenes/scene_art.h"

namespace parklot::area::hud {
namespace {

constexpr glm::vec4 kPanel{0.118f, 0.133f, 0.188f, 0.85f};
constexpr glm::vec4 kBarBack{0.16f, 0.17f, 0.20f, 0.95f};
constexpr glm::vec4 kShadow{0.05f, 0.05f, 0.07f, 0.9f};

}  // namespace

GoalBar& BuildGoalBar(GameObject& hud) {
  GameObject& root = Element(hud, "Goal", {0, 0}, {0, 0});
  auto& goal = root.AddComponent<GoalBar>();

  // Over the lot, below the HUD's panels: a down arrow with a dark shadow to read on asphalt.
  GameObject& marker = Element(hud, "Goal marker", {0, 0}, {110, 110});
  GameObject& shadow = Element(marker, "Shadow", {4, -4}, {110, 110});
  Text(shadow, "\u25BC", 84).colour = kShadow;
  GameObject& arrow = Element(marker, "Arrow", {0, 0}, {110, 110});
  Text(arrow, "\u25BC", 84).colour = kMoneyYellow;
  marker.SetActive(false);
  goal.marker = &marker;

  GameObject& panel = Element(root, "Goal bar", {90, 690}, {600, 140});
  Picture(panel, kPanel, "round");
  goal.panel = &panel;
  goal.button = &panel.AddComponent<Button>();
  GameObject& name = Element(panel, "Name", {-60, 34}, {440, 56});
  goal.txtGoal = &Text(name, "", 38, TextAlign::Left);
  GameObject& price = Element(panel, "Price", {200, 34}, {180, 56});
  goal.txtPrice = &Text(price, "", 40, TextAlign::Right);
  goal.txtPrice->colour = kMoneyYellow;

  GameObject& bar = Element(panel, "Bar", {-125, -32}, {310, 34});
  Picture(bar, kBarBack, "round");
  GameObject& fill = Element(bar, "Fill", {0, 0}, {310, 34});
  goal.fill = &Picture(fill, kMoneyYellow, "round");
  goal.fill->fillMethod = FillMethod::Horizontal;
  goal.fill->fillAmount = 0;
  GameObject& progress = Element(panel, "Progress", {160, -32}, {250, 50});
  goal.txtProgress = &Text(progress, "", 36, TextAlign::Right);
  return goal;
}

}  // namespace parklot::area::hud
