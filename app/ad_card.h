#pragma once
// The local ad stand-in's advert as the player sees it: a full-screen card with what kind of
// advert it is, a countdown, and a close button once the advert may be closed. While the
// card shows it takes every tap; only the close button does anything.

#include "platform/host.h"
#include "platform/services/local_ad_layer.h"

#include <glm/vec2.hpp>

namespace parklot::app {

struct DrawContext;

class AdCard {
 public:
  // The host's ad layer, when it is the local stand-in; otherwise the card never shows.
  explicit AdCard(Host& host);

  bool showing() const;
  // A tap while the card shows: true when the card took it (always, while it shows).
  bool Tap(glm::vec2 screen, const Viewport& viewport);
  void Draw(const DrawContext& ctx, const Viewport& viewport) const;

 private:
  LocalAdLayer* layer() const;
  Host& host_;
};

}  // namespace parklot::app
