// The HUD's income boost button and pop-up, and the settings drop-down.

#include "economy/income_boost_button.h"
#include "economy/income_boost_panel.h"
#include "presentation/settings_bar.h"
#include "scenes/hud_scene.h"
#include "scenes/scene_art.h"

namespace parklot::area::hud {
namespace {

constexpr glm::vec4 kDark{0.07f, 0.08f, 0.10f, 0.85f};
constexpr glm::vec4 kPopUp{0.16f, 0.22f, 0.42f, 1};
constexpr glm::vec4 kLater{0.35f, 0.37f, 0.42f, 1};
// The drop-down is wider than the gear and hangs to its left; its buttons line up under it.
constexpr float kSettingsWidth = 330;
constexpr float kGearX = 470;
// This comes to 165 - 70 = 95, the buttons' x inside the drop-down. BuildSettings takes it off
// kGearX again, which centres the panel at 470 - 95 = 375: the buttons land at 470, right under
// the gear, and the panel's right edge at 375 + 165 = 540, the edge of the HUD. Change the width
// and both follow.
constexpr float kSettingX = kSettingsWidth / 2 - 70;

// A setting's round button under the gear, its word to the left: the word tells the three
// apart where their glyphs alone would not.
Button& SettingButton(GameObject& panel, const char* name, float y, const char* symbol, const char* word,
                      Image*& icon) {
  // The right-aligned word ends at -55 + 95 = 40 and the button starts at 95 - 50 = 45, so a
  // longer word grows to the left, away from the button.
  GameObject& label = Element(panel, "Word", {-55, y}, {190, 60});
  Text(label, word, 36, TextAlign::Right);
  GameObject& object = Element(panel, name, {kSettingX, y}, {100, 100});
  Picture(object, {0.22f, 0.24f, 0.3f, 1}, "circle");
  auto& button = object.AddComponent<Button>();
  GameObject& glyph = Element(object, "Symbol", {0, 8}, {100, 70});
  Text(glyph, symbol, 48);
  GameObject& state = Element(object, "State", {0, -30}, {56, 26});
  // `icon` is a reference to the caller's own pointer, so this assignment fills the SettingsBar's
  // field with the switch picture. The glyph and the button's circle are not handed out.
  icon = &Picture(state, art::kWhite, "switch_on");
  return button;
}

}  // namespace

// Two looks of the same size share the root: the offer, which carries the button, and the running
// boost, which shows the time left. The component sits on the root above both, so hiding a look
// does not switch the component off with it.
IncomeBoostButton& BuildIncomeBoostButton(GameObject& hud) {
  GameObject& root = Element(hud, "Income boost", {-380, 700}, {280, 120});
  auto& boost = root.AddComponent<IncomeBoostButton>();

  GameObject& offer = Element(root, "Offer", {0, 0}, {280, 120});
  Picture(offer, art::kRewardButton, "round");
  boost.btn = &offer.AddComponent<Button>();
  GameObject& ad = Element(offer, "Ad", {-95, 0}, {70, 70});
  Picture(ad, {1, 1, 1, 0.25f}, "circle");
  GameObject& play = Element(ad, "Play", {4, 0}, {70, 70});
  Text(play, "\u25B6", 36);
  GameObject& description = Element(offer, "Description", {35, 0}, {190, 110});
  boost.txtDescription = &Text(description, "", 30);

  GameObject& active = Element(root, "Active", {0, 0}, {280, 120});
  Picture(active, kDark, "round");
  GameObject& title = Element(active, "Title", {0, 24}, {260, 50});
  Text(title, "\u26A1 BOOST", 34).colour = {0.45f, 0.95f, 0.5f, 1};
  GameObject& remaining = Element(active, "Remaining", {0, -24}, {260, 50});
  boost.txtRemaining = &Text(remaining, "", 38);
  // Built after the offer, the active look would lie over it, so it starts hidden and the offer is
  // what shows first.
  active.SetActive(false);
  boost.active = &active;
  return boost;
}

// Keeps a pointer to `button`, so the boost button has to be built first and live as long as the
// pop-up.
IncomeBoostPanel& BuildIncomeBoostPanel(GameObject& hud, IncomeBoostButton& button) {
  GameObject& root = Element(hud, "Income boost pop-up", {0, 0}, {1080, 1920});
  auto& panel = root.AddComponent<IncomeBoostPanel>();
  panel.incomeBoostButton = &button;

  // The dimmed backdrop takes every tap, so nothing behind the pop-up can be touched.
  GameObject& backdrop = Element(root, "Backdrop", {0, 0}, {1080, 1920});
  // Starts fully clear: the dimming comes from whoever raises the alpha through `bg`. The button
  // on the same object has no listener, as it is there only to catch taps.
  panel.bg = &Picture(backdrop, {0, 0, 0, 0});
  backdrop.AddComponent<Button>();

  GameObject& body = Element(root, "Panel", {0, 80}, {860, 860});
  Picture(body, kPopUp, "round");
  panel.panelTransform = body.GetComponent<UiRect>();
  GameObject& title = Element(body, "Title", {0, 320}, {800, 100});
  Text(title, "\u26A1 INCOME BOOST", 64).colour = {1, 0.85f, 0.2f, 1};
  GameObject& description = Element(body, "Description", {0, 120}, {740, 240});
  panel.txtDescription = &Text(description, "", 48);

  GameObject& activate = Element(body, "Activate", {0, -140}, {560, 140});
  Picture(activate, art::kRewardButton, "round");
  panel.btnActivate = &activate.AddComponent<Button>();
  panel.btnActivateTransform = activate.GetComponent<UiRect>();
  GameObject& activate_text = Element(activate, "Text", {0, 0}, {540, 120});
  Text(activate_text, "\u25B6 WATCH AD", 56);

  GameObject& later = Element(body, "Later", {0, -320}, {320, 100});
  Picture(later, kLater, "round");
  panel.btnLater = &later.AddComponent<Button>();
  GameObject& later_text = Element(later, "Text", {0, 0}, {300, 90});
  Text(later_text, "LATER", 44);

  // Hidden only once its parts are built and handed over; the root takes the backdrop and the body
  // with it.
  root.SetActive(false);
  return panel;
}

SettingsBar& BuildSettings(GameObject& hud) {
  GameObject& gear = Element(hud, "Settings button", {kGearX, 720}, {100, 100});
  Picture(gear, kDark, "circle");
  auto& open = gear.AddComponent<Button>();
  GameObject& glyph = Element(gear, "Symbol", {0, 0}, {100, 100});
  Text(glyph, "\u2699", 60);

  // The drop-down hangs from below the button and opens by growing its height from 0.
  GameObject& drop = Element(hud, "Settings", {kGearX - kSettingX, 655}, {kSettingsWidth, 370});
  // With the pivot on the top edge, y 655 is where the panel starts, 15 below the gear's lower
  // edge at 720 - 50 = 670. Scaling the height then moves the bottom edge alone; a centred pivot
  // would open it both ways and over the gear.
  drop.GetComponent<UiRect>()->pivot = {0.5f, 1};
  Picture(drop, kDark, "round");
  // A height scale of 0 closes the panel along with its children, while the object itself stays
  // active.
  drop.SetLocalScale({1, 0, 1});
  auto& bar = drop.AddComponent<SettingsBar>();
  bar.soundOn = bar.musicOn = bar.vibrationOn = "switch_on";
  bar.soundOff = bar.musicOff = bar.vibrationOff = "switch_off";
  // The rows are 120 apart, measured down from the panel's top: the last button ends at -305 - 50
  // = -355, inside the height of 370. Another row needs a taller panel.
  bar.btnSound = &SettingButton(drop, "Sound", -65, "\u25C0)", "SOUND", bar.imgSound);
  bar.btnMusic = &SettingButton(drop, "Music", -185, "\u266B", "MUSIC", bar.imgMusic);
  bar.btnVibration = &SettingButton(drop, "Vibration", -305, "\u224B", "VIBRATE", bar.imgVibration);
  // The listener sits on the gear, outside the drop-down, so it can be tapped while the panel is
  // flat. It holds `bar` by reference, so the drop-down must live as long as the gear's button.
  open.AddListener([&bar] { bar.ToggleOpen(); });
  return bar;
}

}  // namespace parklot::area::hud
