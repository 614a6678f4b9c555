#include "scenes/hud_scene.h"

#include "presentation/follow_mouse.h"
#include "presentation/screen_pixels.h"
#include "presentation/touch_ring.h"
#include "presentation/ui_controller.h"
#include "scenes/scene_art.h"

namespace parklot::area {

constexpr glm::vec4 kPanel{0.07f, 0.08f, 0.10f, 0.78f};
constexpr glm::vec4 kBarBack{0.16f, 0.17f, 0.20f, 0.95f};
constexpr glm::vec4 kBarFill{0.36f, 0.86f, 0.36f, 1};
constexpr glm::vec4 kLevelBadge{0.20f, 0.48f, 0.95f, 1};

namespace hud {

GameObject& Element(GameObject& parent, const char* name, glm::vec2 at, glm::vec2 size) {
  GameObject& object = art::Child(parent, name, glm::vec3(at, 0));
  object.AddComponent<UiRect>().size = size;
  return object;
}

Image& Picture(GameObject& object, glm::vec4 colour, const char* sprite) {
  auto& image = object.AddComponent<Image>();
  image.colour = colour;
  image.sprite = sprite;
  return image;
}

Label& Text(GameObject& object, std::string text, float size, TextAlign align) {
  auto& label = object.AddComponent<Label>();
  label.text = std::move(text);
  label.fontSize = size;
  label.align = align;
  return label;
}

}  // namespace hud

HudParts BuildHud(Scene& scene) {
  using namespace hud;
  HudParts parts;
  GameObject& root = scene.CreateObject("HUD");
  parts.root = &root;
  root.AddComponent<HudLayer>();
  auto& controller = root.AddComponent<UIController>();
  parts.controller = &controller;

  GameObject& money = Element(root, "Money", {-300, 850}, {400, 110});
  Picture(money, kPanel, "round");
  GameObject& icon = Element(money, "Money icon", {-145, 0}, {84, 84});
  controller.moneyImg = &Picture(icon, art::kCoin, "circle");
  GameObject& sign = Element(icon, "Sign", {0, 0}, {84, 84});
  Text(sign, "$", 54).colour = {0.45f, 0.30f, 0.0f, 1};
  controller.target = &icon;
  GameObject& counter = Element(money, "Money text", {40, 0}, {250, 100});
  controller.txtMoney = &Text(counter, "0", 64, TextAlign::Left);

  GameObject& level = Element(root, "Level", {250, 850}, {470, 110});
  Picture(level, kPanel, "round");
  GameObject& back = Element(level, "Bar", {0, 0}, {300, 40});
  Picture(back, kBarBack, "round");
  GameObject& fill = Element(back, "Fill", {0, 0}, {300, 40});
  controller.levelProgress = &Picture(fill, kBarFill, "round");
  controller.levelProgress->fillMethod = FillMethod::Horizontal;
  controller.levelProgress->fillAmount = 0;
  GameObject& current = Element(level, "Current level", {-190, 0}, {80, 80});
  Picture(current, kLevelBadge, "circle");
  controller.txtCurrentLevel = &Text(current, "1", 46);
  GameObject& next = Element(level, "Next level", {190, 0}, {80, 80});
  Picture(next, kLevelBadge, "circle");
  controller.txtNextLevel = &Text(next, "2", 46);

  BuildGoalBar(root);
  IncomeBoostButton& boost = BuildIncomeBoostButton(root);
  BuildSettings(root);

  // The finger and caption start hidden; the tutorial shows them when a step begins.
  GameObject& tutorial = Element(root, "Tutorial", {0, 0}, {1080, 1920});
  parts.tutorial = &tutorial;
  GameObject& finger = Element(tutorial, "Finger", {0, 0}, {150, 150});
  Picture(finger, {1, 1, 1, 0.9f}, "circle");
  GameObject& hand = Element(finger, "Hand", {0, -4}, {150, 150});
  Text(hand, "\u261D", 110).colour = {0.1f, 0.1f, 0.12f, 1};
  finger.SetActive(false);
  parts.finger = &finger;
  // A dark band behind the caption keeps it readable over the lot.
  GameObject& caption = Element(tutorial, "Caption", {0, 0}, {1000, 110});
  Picture(caption, kPanel, "round");
  parts.txtTutorial = &Text(caption, "", 60);
  caption.SetActive(false);

  // Payments' "+N" and the level-up banner: over the HUD, under the pop-up and the cover.
  GameObject& effects = Element(root, "Effects", {0, 0}, {1080, 1920});
  controller.effects = &effects;
  GameObject& banner = Element(effects, "Level up", {0, 360}, {760, 250});
  Picture(banner, kPanel, "round");
  GameObject& ribbon = Element(banner, "Ribbon", {0, 58}, {700, 100});
  Text(ribbon, "\u2605 LEVEL UP \u2605", 76).colour = kMoneyYellow;
  GameObject& reached = Element(banner, "Level", {0, -58}, {700, 100});
  controller.txtLevelUp = &Text(reached, "", 64);
  banner.SetActive(false);
  controller.levelUpBanner = &banner;

  controller.incomeBoostPanel = &BuildIncomeBoostPanel(root, boost);
  BuildStats(root);
  BuildAwayEarnings(root, BuildAwayCard(root));

  // A soft ring under a held pointer that dips as it presses, as a phone screen answers a
  // touch. Its parent measures in screen pixels, so the ring keeps its size in any window.
  GameObject& pointerSpace = Element(root, "Pointer space", {0, 0}, {0, 0});
  pointerSpace.AddComponent<ScreenPixels>();
  GameObject& pointer = Element(pointerSpace, "Pointer", {0, 0}, {44, 44});
  pointer.AddComponent<FollowMouse>();
  auto& touch = pointer.AddComponent<TouchRing>();
  touch.ring = &Picture(pointer, {1, 1, 1, 0}, "circle");

  // Last, so that it covers everything while the game moves to another area. It starts
  // clear in every scene; the HUD fades it from covered when it follows an area change.
  GameObject& transition = Element(root, "Transition", {0, 0}, {1080, 1920});
  Picture(transition, {0, 0, 0, 1});
  controller.transition = &transition.AddComponent<OpacityGroup>();
  controller.transition->alpha = 0;
  controller.transition->interactable = false;
  controller.transition->blocksTaps = false;
  return parts;
}

}  // namespace parklot::area
