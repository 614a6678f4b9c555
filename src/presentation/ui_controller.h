#pragma once
// The HUD: the money counter, the level texts and bar, the full-screen transition between
// areas, and the flight that turns every payment into money. A payment is credited only when
// its money image reaches the counter, so the counter never runs ahead of what the player saw.
// It also gives the moments back to the player: a "+N" rising from a car that pays, the
// counter ticking up and punching as a coin lands, a burst where something was bought and a
// banner when the level rises.

#include "platform/host.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace parklot {

class IncomeBoostPanel;

class UIController : public Component {
 public:
  // The HUD of the current scene.
  static inline UIController* instance = nullptr;
  // The first HUD of this run of the app has been created; later scenes fade in from cover.
  static inline bool sessionStarted = false;

  static constexpr float kPickUpSeconds = 0.5f;
  static constexpr float kFlightSeconds = 1.0f;
  static constexpr float kFadeSeconds = 0.2f;
  static constexpr float kFlightScale = 0.8f;
  static constexpr float kSceneStartClearSeconds = 0.3f;
  static constexpr float kPaymentRise = 80;
  // From the car's spot on the screen: to the right, so it reads beside the pick-up's coin
  // that floats above the car.
  static constexpr glm::vec2 kPaymentOffset{120, 40};
  static constexpr float kPaymentSeconds = 0.6f;
  static constexpr float kCountSeconds = 0.4f;
  static constexpr float kBannerSeconds = 1.2f;
  static constexpr int kBurstParticles = 16;

  HudLayer* canvas = nullptr;  // taken from the HUD's own object at creation
  IncomeBoostPanel* incomeBoostPanel = nullptr;
  Image* moneyImg = nullptr;  // the money icon whose look every flying image copies
  Image* levelProgress = nullptr;
  Label* txtCurrentLevel = nullptr;
  Label* txtNextLevel = nullptr;
  Label* txtMoney = nullptr;
  OpacityGroup* transition = nullptr;
  GameObject* target = nullptr;  // the counter's icon the images fly to
  // Where "+N" texts go: below the pop-ups and the transition, so those still cover them.
  GameObject* effects = nullptr;
  GameObject* levelUpBanner = nullptr;  // shown for a moment when the level rises
  Label* txtLevelUp = nullptr;
  glm::vec4 burstColour{1, 0.78f, 0.24f, 1};  // the area's accent

  // Covers the screen: the opacity heads for 2 from where it is, so from clear it is fully
  // covered after two thirds of `duration`; `callBack` runs when all of `duration` has passed.
  void TransitionIn(float duration, std::function<void()> callBack = {});
  // Uncovers the screen from fully covered.
  void TransitionOut(float duration, std::function<void()> callBack = {});

  // Starts the flight of one payment from its pick-up; only MoneyGenerator calls it. A VIP
  // payment lands with a bigger reward sound.
  void Collect(GameObject& money, float amount, bool vip = false);

  // "+N" rising from where a car paid.
  void ShowPayment(const glm::vec3& position, float amount, bool vip = false);
  // A burst of particles in the area's accent colour where something was bought.
  void CelebratePurchase(const glm::vec3& position);

  // Flies a money image from a point of the HUD layer to the counter and runs `credit` on
  // arrival instead of adding to the money: for a credit stored elsewhere until it lands,
  // which an ending scene must leave where it is rather than pay out.
  void FlyMoney(glm::vec2 from, std::function<void()> credit);

  void ShowIncomeBoostPanel();

  // Ends the area as the next-area gate does, without charging its price; for a HUD control.
  void LevelUpTrigger();

  // A world point as a position relative to the HUD layer's pivot (a direct child's local
  // position); the point's depth is ignored. Gives (0, 0) when the scene has no camera.
  glm::vec2 WorldToCanvasPosition(const glm::vec3& position);
  static glm::vec2 WorldToCanvasPosition(const HudLayer& canvas, const Camera& camera, const glm::vec3& position);
  // With the camera's matrices of the moment, for a caller that holds them already.
  static glm::vec2 WorldToCanvasPosition(const HudLayer& canvas, const CameraMatrices& camera, const Viewport& screen,
                                         const glm::vec3& position);
  // The window's aspect as the camera is asked with it.
  static float Aspect(const Viewport& screen);

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void ShowMoney();
  void ShowLevel();
  void ShowLevelProgress();
  void ShowLevelUp();
  void FadeTransition(float from, float to, float duration, std::function<void()> callBack);
  GameObject& MakeFlyingImage();
  void Land(GameObject& money, GameObject& image, float amount, bool vip);
  void FadeAway(GameObject& image, GameObject* money);

  // A coin in flight or fading: kept here and named by its slot in the tweens' callbacks, so
  // that each callback holds two words and the tween engine needs no heap for it.
  struct Flight {
    GameObject* money = nullptr;
    GameObject* image = nullptr;
    Image* picture = nullptr;
    OpacityGroup* whole = nullptr;
    float amount = 0;
    float alpha = 1;
    bool vip = false;
  };
  std::uint32_t KeepFlight(const Flight& flight);
  Flight TakeFlight(std::uint32_t slot);
  std::vector<Flight> flights_;
  std::vector<std::uint32_t> free_flights_;

  bool reported_no_camera_ = false;
  // Payments whose image is still flying to the counter.
  float flying_ = 0;
  // What the counter shows while it ticks toward Money; a landing coin makes it tick.
  float counter_shown_ = 0;
  bool landing_ = false;
  int shown_level_ = 0;
};

}  // namespace parklot
