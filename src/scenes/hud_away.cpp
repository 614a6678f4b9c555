// The HUD's card for a player coming back, and the object that keeps the away time written.

#include "economy/away_earnings.h"
#include "presentation/away_card.h"
#include "scenes/hud_scene.h"
#include "scenes/scene_art.h"

namespace parklot::area::hud {
namespace {

// Both buttons share one row and differ in x: 360 wide at -200 and 200, they leave a 40 unit gap.
Button& CardButton(GameObject& body, const char* name, float x, glm::vec4 colour, const char* caption) {
  GameObject& object = Element(body, name, {x, -310}, {360, 130});
  Picture(object, colour, "round");
  auto& button = object.AddComponent<Button>();
  GameObject& text = Element(object, "Text", {0, 0}, {340, 120});
  Text(text, caption, 56);
  return button;
}

}  // namespace

AwayCard& BuildAwayCard(GameObject& hud) {
  GameObject& root = Element(hud, "Away card", {0, 0}, {1080, 1920});
  // The card component sits on the root, the same object that is hidden at the end, so its
  // pointers all lead to its own children.
  auto& card = root.AddComponent<AwayCard>();

  // The dimmed backdrop takes every tap: the lot waits until the player has collected.
  GameObject& backdrop = Element(root, "Backdrop", {0, 0}, {1080, 1920});
  Picture(backdrop, {0, 0, 0, 0.55f});
  backdrop.AddComponent<Button>();

  GameObject& body = Element(root, "Panel", {0, 60}, {880, 900});
  Picture(body, kCardBody, "round");
  GameObject& title = Element(body, "Title", {0, 350}, {820, 100});
  Text(title, "WELCOME BACK!", 68).colour = kMoneyYellow;
  GameObject& away = Element(body, "Away", {0, 240}, {820, 70});
  // Starts empty, as the terms line does; the text is set later through the card's pointer.
  card.txtAway = &Text(away, "", 44);
  GameObject& caption = Element(body, "Caption", {0, 150}, {820, 70});
  Text(caption, "Your lot earned meanwhile", 44);

  GameObject& money = Element(body, "Money", {0, 10}, {640, 150});
  GameObject& coin = Element(money, "Coin", {-230, 0}, {110, 110});
  Picture(coin, art::kCoin, "circle");
  GameObject& sign = Element(coin, "Sign", {0, 0}, {110, 110});
  Text(sign, "$", 70).colour = {0.45f, 0.30f, 0.0f, 1};
  card.moneyFrom = &coin;
  GameObject& amount = Element(money, "Amount", {60, 0}, {440, 140});
  // Left aligned so that a longer amount grows away from the coin: the text box starts at -160 and
  // the coin ends at -175.
  card.txtEarned = &Text(amount, "0", 104, TextAlign::Left);
  card.txtEarned->colour = kMoneyYellow;

  GameObject& terms = Element(body, "Terms", {0, -120}, {820, 60});
  card.txtTerms = &Text(terms, "", 36);
  card.txtTerms->colour = kQuiet;

  // The buttons are only handed to the card here; no action is attached to them in this function.
  card.btnCollect = &CardButton(body, "Collect", -200, kPositive, "COLLECT");
  card.btnDouble = &CardButton(body, "Double", 200, art::kRewardButton, "\u25B6 \u00D72");

  // Hidden last, once the whole card is built and its pointers are set.
  root.SetActive(false);
  return card;
}

AwayEarnings& BuildAwayEarnings(GameObject& hud, AwayCard& card) {
  // Placed beside the card under the HUD and not inside it, so hiding the card does not deactivate
  // this object. It draws nothing and needs no size.
  GameObject& object = Element(hud, "Away earnings", {0, 0}, {0, 0});
  auto& away = object.AddComponent<AwayEarnings>();
  // Only a pointer is kept, so the card has to live as long as this component uses it.
  away.card = &card;
  return away;
}

}  // namespace parklot::area::hud
