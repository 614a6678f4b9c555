#pragma once
// The local ad layer's advert as the player sees it: a full-screen card that says it is an
// advert, a countdown, and a close button once the advert may be closed. Closing a rewarded
// advert before its end first asks whether to lose the reward. While the card shows it
// takes every tap; only its buttons do anything.

#include "platform/host.h"
#include "platform/services/local_ad_layer.h"

#include <glm/vec2.hpp>

namespace parklot::app {

struct DrawContext;

class AdCard {
 public:
  // In HUD units, placed like the HUD.
  static constexpr glm::vec2 kCloseAt{0, -380};
  static constexpr glm::vec2 kKeepWatchingAt{0, -130};
  static constexpr glm::vec2 kButtonSize{460, 130};

  // The host's ad layer, when it is the local one; otherwise the card never shows.
  explicit AdCard(Host& host);

  bool showing() const;
  // The early close of a rewarded advert waits for the player's answer.
  bool asking() const;
  // A tap while the card shows: true when the card took it (always, while it shows).
  bool Tap(glm::vec2 screen, const Viewport& viewport);
  void Draw(const DrawContext& ctx, const Viewport& viewport) const;

 private:
  LocalAdLayer* layer() const;
  Host& host_;
  bool asking_ = false;
};

}  // namespace parklot::app
