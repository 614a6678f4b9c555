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

// The card for a player coming back and what keeps the away time written (hud_away.cpp).
AwayCard& BuildAwayCard(GameObject& hud);
AwayEarnings& BuildAwayEarnings(GameObject& hud, AwayCard& card);

}  // namespace hud
}  // namespace parklot::area
