/*
 * Pauses the game through the host's clock and shows the card that ends the pause. No separate
 * open state is kept: Open and Resume set the clock's flag, and showing reads it for Draw. Tap and
 * Draw share the button boxes and the HUD placement, so a button is hit where it is seen.
 */
#include "pause_card.h"

#include "card_draw.h"

namespace parklot::app {
namespace {

using card::Box;

constexpr glm::vec2 kCardSize{620, 560};
constexpr glm::vec2 kCardAt{0, 40};
constexpr glm::vec4 kResume{0.24f, 0.72f, 0.36f, 1};
constexpr glm::vec4 kQuit{0.35f, 0.37f, 0.42f, 1};

}  // namespace

void PauseCard::Open() { host_.time().paused = true; }

void PauseCard::Resume() { host_.time().paused = false; }

PauseCard::Choice PauseCard::Tap(glm::vec2 screen, const Viewport& viewport) {
  const glm::vec2 at = PlaceHud(HudLayer{}, viewport).ToUnits(screen);
  if (Box(kResumeAt, kButtonSize).Contains(at)) {
    Resume();
    return Choice::Resume;
  }
  // Quit leaves the pause set; acting on the choice is up to the caller.
  if (Box(kQuitAt, kButtonSize).Contains(at)) return Choice::Quit;
  return Choice::None;
}

void PauseCard::Draw(const DrawContext& ctx, const Viewport& viewport) const {
  if (!showing()) return;
  const UiPlacement p = PlaceHud(HudLayer{}, viewport);
  card::Cover(ctx, viewport, {0.02f, 0.02f, 0.04f, 0.6f});
  card::Rect(ctx, p, Box(kCardAt, kCardSize), {0.118f, 0.133f, 0.188f, 0.95f}, QuadShape::Round);
  card::Text(ctx, p, {0, 225}, "PAUSED", 80, card::kWhite);
  card::Button(ctx, p, Box(kResumeAt, kButtonSize), kResume, "\u25B6 RESUME");
  card::Button(ctx, p, Box(kQuitAt, kButtonSize), kQuit, "QUIT");
  ctx.quads.Flush();
}

}  // namespace parklot::app
