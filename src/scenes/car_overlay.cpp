/*
 * Builds the set of panels that floats over a car and hands them to a CarCanvas through pointers.
 * Each panel is built once with its children and left inactive, so none shows until it is switched
 * on. Positions are in canvas units relative to the parent element; at 0.02 world units each, the
 * 190-unit price plate is 3.8 world units wide.
 */
#include "scenes/car_overlay.h"

#include "presentation/car_canvas.h"
#include "scenes/scene_art.h"

namespace parklot::area {
namespace {

constexpr glm::vec4 kPlate = art::kOverlayPlate;
constexpr glm::vec4 kOrder{0.55f, 0.25f, 0.85f, 1};
constexpr glm::vec4 kVip = art::kOverlayVip;
// Colours both the boosted icon and the progress bar, so a change here shows in both.
constexpr glm::vec4 kBoost{0.25f, 0.85f, 0.35f, 1};
constexpr glm::vec4 kBarBack{0.1f, 0.1f, 0.12f, 0.85f};

GameObject& Element(GameObject& parent, const char* name, glm::vec2 at, glm::vec2 size) {
  GameObject& object = art::Child(parent, name, glm::vec3(at, 0));
  object.AddComponent<UiRect>().size = size;
  return object;
}

Image& Picture(GameObject& object, glm::vec4 colour, const char* sprite = "round") {
  auto& image = object.AddComponent<Image>();
  image.colour = colour;
  image.sprite = sprite;
  return image;
}

Label& Text(GameObject& object, std::string text, float size, glm::vec4 colour = art::kWhite) {
  auto& label = object.AddComponent<Label>();
  label.text = std::move(text);
  label.fontSize = size;
  label.colour = colour;
  return label;
}

// A round badge with a symbol, for one demand.
GameObject& Badge(GameObject& parent, const char* name, glm::vec4 colour, const char* symbol, float size) {
  // The badges, the order and the VIP panel share the spot {0, 85}, so two shown together would
  // overlap. A badge spans 45 to 125, which leaves 10 units to the price plate's edge at 35.
  GameObject& badge = Element(parent, name, {0, 85}, {80, 80});
  Picture(badge, colour, "circle");
  GameObject& text = Element(badge, "Symbol", {0, 0}, {80, 80});
  Text(text, symbol, size);
  badge.SetActive(false);
  return badge;
}

}  // namespace

// `height` is measured in the car's own space, and the returned component sits on the new child
// object, not on the car.
CarCanvas& BuildCarOverlay(GameObject& car, float height) {
  GameObject& root = art::Child(car, "Overlay", glm::vec3(0, height, 0));
  root.AddComponent<WorldCanvas>().worldUnitsPerUnit = 0.02f;
  auto& canvas = root.AddComponent<CarCanvas>();

  GameObject& price = Element(root, "Price", {0, 0}, {190, 70});
  Picture(price, kPlate);
  // The coin spans -85 to -39 and the amount -38 to 82, so widening either makes them meet.
  GameObject& coin = Element(price, "Coin", {-62, 0}, {46, 46});
  Picture(coin, art::kCoin, "circle");
  GameObject& amount = Element(price, "Amount", {22, 0}, {120, 60});
  canvas.txtPrice = &Text(amount, "50", 42);
  GameObject& boosted = Element(price, "Boosted", {98, 30}, {46, 46});
  Picture(boosted, kBoost, "circle");
  GameObject& arrow = Element(boosted, "Arrow", {0, 0}, {46, 46});
  Text(arrow, "\u25B2", 26);
  // Hidden separately from the plate, so showing the price does not bring the arrow with it.
  boosted.SetActive(false);
  canvas.priceUI = &price;
  canvas.boostedIcon = &boosted;
  price.SetActive(false);

  // Wide enough for the longest order, "RIGHT ROW 10", on one line.
  GameObject& order = Element(root, "Order", {0, 85}, {330, 66});
  Picture(order, kOrder);
  GameObject& order_text = Element(order, "Text", {0, 0}, {320, 60});
  canvas.txtOrder = &Text(order_text, "", 34);
  order.SetActive(false);
  canvas.orderUI = &order;

  canvas.disabledUI = &Badge(root, "Disabled", art::kDisabled, "\u267F", 52);
  canvas.electricUI = &Badge(root, "Electric", art::kElectric, "\u26A1", 52);
  canvas.gasUI = &Badge(root, "Gas", art::kGas, "GAS", 26);

  GameObject& vip = Element(root, "VIP", {0, 85}, {130, 62});
  Picture(vip, kVip);
  GameObject& vip_text = Element(vip, "Text", {0, 0}, {120, 60});
  Text(vip_text, "VIP", 38, {0.25f, 0.15f, 0.0f, 1});
  // A child of the VIP panel, so it shows and hides with it; its offset adds to the parent's,
  // putting its centre at 165.
  GameObject& claim = Element(vip, "Claim", {0, 80}, {200, 70});
  Picture(claim, art::kRewardButton);
  canvas.vipButton = &claim.AddComponent<Button>();
  GameObject& claim_text = Element(claim, "Text", {0, 0}, {190, 60});
  Text(claim_text, "TAKE \u25B6", 34);
  vip.SetActive(false);
  canvas.vipUI = &vip;

  GameObject& progress = Element(root, "Progress", {0, -58}, {170, 26});
  Picture(progress, kBarBack);
  // 10 units smaller than its backing each way, which leaves a 5-unit frame.
  GameObject& bar = Element(progress, "Bar", {0, 0}, {160, 16});
  canvas.progressBar = &Picture(bar, kBoost);
  canvas.progressBar->fillMethod = FillMethod::Horizontal;
  // Starts empty; a fill of 0.5 would show 80 of the 160 units.
  canvas.progressBar->fillAmount = 0;
  progress.SetActive(false);
  canvas.progressUI = &progress;
  return canvas;
}

}  // namespace parklot::area
