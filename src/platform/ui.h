#pragma once
// The UI model: what the HUD and the world overlays show, as plain data that tests read and
// the front end draws.
//
// The HUD is the subtree below a HudLayer: a rectangle of 1080 x 1920 units with its pivot
// at its centre, scaled to the window keeping its aspect. A HUD element's local position
// (x, y) is the position of its pivot relative to its parent's pivot, in HUD units, y up.
// Overlays that float in the world (a car's display) are the subtree below a WorldCanvas;
// there the same units are scaled by the canvas's worldUnitsPerUnit.
// Draw order is hierarchy order: later siblings and children are drawn on top.

#include "platform/object.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <string>
#include <vector>

namespace parklot {

// The size and pivot of a UI element. Elements without one are treated as a zero-size point.
class UiRect : public Component {
 public:
  glm::vec2 size{100, 100};
  glm::vec2 pivot{0.5f, 0.5f};  // 0 to 1 on each axis, from the bottom left
};

// The root of the HUD.
class HudLayer : public Component {
 public:
  static constexpr glm::vec2 kSize{1080, 1920};
  glm::vec2 size = kSize;
  glm::vec2 pivot{0.5f, 0.5f};
};

// The root of an overlay placed in the world by its object's transform.
class WorldCanvas : public Component {
 public:
  float worldUnitsPerUnit = 0.01f;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Component {
 public:
  std::string sprite;  // a name the front end turns into a picture; empty draws a plain quad
  glm::vec4 colour{1, 1, 1, 1};
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // 0 to 1; only drawn partly when fillMethod is not None
};

enum class TextAlign { Left, Centre, Right };

// A text label: on the HUD, on a world overlay, or (anywhere else) lying in the world at its
// object's transform, like a number painted on the ground.
class Label : public Component {
 public:
  std::string text;
  glm::vec4 colour{1, 1, 1, 1};
  float fontSize = 48;  // in HUD units, or world units times 100 for world text
  TextAlign align = TextAlign::Centre;
};

// Multiplies the opacity of its subtree; switches taps off for the subtree when not interactable.
class OpacityGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksTaps = true;
};

class Button : public Component {
 public:
  // Room for the one listener nearly every button gets, taken with the button: a pooled car's
  // badge gets its first only when it is first shown.
  Button() { listeners_.reserve(1); }

  bool interactable = true;

  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // Replaces every listener with this one.
  void SetListener(std::function<void()> listener);

  // Whether a tap would reach the listeners now: active, interactable, and no enclosing
  // opacity group switched off.
  bool CanBeClicked() const;
  // A tap on the button; does nothing when it cannot be clicked. Returns whether it could.
  bool Click();

 private:
  std::vector<std::function<void()>> listeners_;
};

// A flat picture lying on the ground (the x-z plane of its object), like a place's ground flash.
class SpriteRenderer : public Component {
 public:
  std::string sprite;
  glm::vec4 colour{1, 1, 1, 1};
  glm::vec2 size{1, 1};  // world units along the object's x and z
};

// Effective opacity of an element: the product of the alphas of the groups above it.
float EffectiveAlpha(const GameObject& element);

// The HUD layer or world canvas an element belongs to, or nullptr.
HudLayer* FindHudLayer(const GameObject& element);
WorldCanvas* FindWorldCanvas(const GameObject& element);

// Position of an element's pivot in its HUD layer's units, relative to the layer's pivot.
glm::vec2 HudPosition(const GameObject& element);

}  // namespace parklot
