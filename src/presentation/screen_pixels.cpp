#include "presentation/screen_pixels.h"

#include "platform/host.h"
#include "platform/input.h"

namespace parklot {

void ScreenPixels::OnFrame() {
  // The mapping holds for a direct child of the layer only.
  const GameObject* parent = gameObject().parent();
  const HudLayer* layer = parent ? parent->GetComponent<HudLayer>() : nullptr;
  if (!layer) return;
  const Viewport& screen = host().viewport();
  const UiPlacement hud = PlaceHud(*layer, screen);
  if (!(hud.scale > 0)) return;
  // The same whole halves FollowMouse takes of the screen.
  const glm::vec2 centre{static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2)};
  const glm::vec2 at = hud.ToUnits(centre);
  gameObject().SetLocalPosition({at.x, at.y, 0});
  gameObject().SetLocalScale(glm::vec3(1 / hud.scale));
}

}  // namespace parklot
