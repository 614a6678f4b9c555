#pragma once
// The player's pause (Esc): game time stands still under a small card with Resume and Quit.
// Real time runs on, so the card, the music and the advert stand-in keep their pace. While
// it shows the card takes every tap. The save needs no step of its own: every write of the
// game is already stored.

#include "platform/host.h"

#include <glm/vec2.hpp>

namespace parklot::app {

struct DrawContext;

class PauseCard {
 public:
  enum class Choice { None, Resume, Quit };

  // In HUD units, placed like the HUD.
  static constexpr glm::vec2 kResumeAt{0, 40};
  static constexpr glm::vec2 kQuitAt{0, -130};
  static constexpr glm::vec2 kButtonSize{420, 130};

  explicit PauseCard(Host& host) : host_(host) {}

  bool showing() const { return host_.time().paused; }
  void Open();
  void Resume();
  // A tap while the card shows: it always takes it, and says which button it hit.
  Choice Tap(glm::vec2 screen, const Viewport& viewport);
  void Draw(const DrawContext& ctx, const Viewport& viewport) const;

 private:
  Host& host_;
};

}  // namespace parklot::app
