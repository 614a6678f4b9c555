#pragma once
// The HUD of an area, with the HUD's game components on it: money counter, level bar and
// texts, the income boost button and pop-up, the settings drop-down, the tutorial's finger
// and caption, and the transition layer on top of everything. HUD units: 1080 x 1920, origin
// at the centre, y up.

#include "platform/scene.h"
#include "platform/ui.h"

#include <string>

namespace parklot {
class AwayCard;
class AwayEarnings;
class GoalBar;
class StatsScreen;
class IncomeBoostButton;
class IncomeBoostPanel;
class SettingsBar;
class UIController;
}  // namespace parklot

namespace parklot::area {

struct HudParts {
  GameObject* root = nullptr;
  UIController* controller = nullptr;
  GameObject* tutorial = nullptr;
  GameObject* finger = nullptr;
  Label* txtTutorial = nullptr;
};

HudParts BuildHud(Scene& scene);

namespace hud {

// The HUD's palette: money yellow, positive green, warning red, the cards' dark body and
// quiet text for captions.
inline constexpr glm::vec4 kMoneyYellow{1.0f, 0.784f, 0.239f, 1};
inline constexpr glm::vec4 kPositive{0.239f, 0.839f, 0.420f, 1};
inline constexpr glm::vec4 kWarning{1.0f, 0.302f, 0.302f, 1};
inline constexpr glm::vec4 kCardBody{0.118f, 0.133f, 0.188f, 0.96f};
inline constexpr glm::vec4 kQuiet{0.72f, 0.75f, 0.82f, 1};

// Shared by the HUD's pieces.
GameObject& Element(GameObject& parent, const char* name, glm::vec2 at, glm::vec2 size);
Image& Picture(GameObject& object, glm::vec4 colour, const char* sprite = "");
Label& Text(GameObject& object, std::string text, float size, TextAlign align = TextAlign::Centre);

// The income boost button, its pop-up and the settings drop-down (hud_panels.cpp).
IncomeBoostButton& BuildIncomeBoostButton(GameObject& hud);
IncomeBoostPanel& BuildIncomeBoostPanel(GameObject& hud, IncomeBoostButton& button);
SettingsBar& BuildSettings(GameObject& hud);

// The next goal's bar and its marker over the lot (hud_goal.cpp).
GoalBar& BuildGoalBar(GameObject& hud);

// The stats button and screen (hud_stats.cpp).
StatsScreen& BuildStats(GameObject& hud);

// The card for a player coming back and what keeps the away time written (hud_away.cpp).
AwayCard& BuildAwayCard(GameObject& hud);
AwayEarnings& BuildAwayEarnings(GameObject& hud, AwayCard& card);

}  // namespace hud
}  // namespace parklot::area
