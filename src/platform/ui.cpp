/*
 * Answers questions about a UI element that depend on what lies above it. The walks start at the
 * element itself and follow its parents to the root. They keep no results, so a changed group or
 * parent counts at the next call.
 */
#include "platform/ui.h"

namespace parklot {

void Button::SetListener(std::function<void()> listener) {
  listeners_.clear();
  listeners_.push_back(std::move(listener));
}

bool Button::CanBeClicked() const {
  // Opacity plays no part here: a button faded to alpha 0 can still be clicked.
  if (!interactable || !isActiveAndEnabled() || gameObject().isDestroyed()) return false;
  for (const GameObject* o = &gameObject(); o; o = o->parent()) {
    if (auto* group = o->GetComponent<OpacityGroup>(); group && group->enabled() && !group->interactable) {
      return false;
    }
  }
  return true;
}

bool Button::Click() {
  if (!CanBeClicked()) return false;
  // A listener may replace the listeners; the ones of this click still run.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
  return true;
}

float EffectiveAlpha(const GameObject& element) {
  float alpha = 1;
  for (const GameObject* o = &element; o; o = o->parent()) {
    // A disabled group leaves the product alone; enabled groups of 0.5 and 0.4 give 0.2.
    if (auto* group = o->GetComponent<OpacityGroup>(); group && group->enabled()) alpha *= group->alpha;
  }
  return alpha;
}

HudLayer* FindHudLayer(const GameObject& element) { return element.GetComponentInParent<HudLayer>(); }

WorldCanvas* FindWorldCanvas(const GameObject& element) { return element.GetComponentInParent<WorldCanvas>(); }

glm::vec2 HudPosition(const GameObject& element) {
  const HudLayer* layer = FindHudLayer(element);
  if (!layer) return glm::vec2(element.localPosition());
  // Going through the world position folds in every parent between element and layer.
  return glm::vec2(layer->gameObject().InverseTransformPoint(element.position()));
}

}  // namespace parklot
