#include "presentation/ui_controller.h"

#include "economy/unlockable_next_area.h"

#include "economy/income_boost_panel.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "platform/services/haptics.h"
#include "state/game_manager.h"
#include "state/money_in_transit.h"
#include "state/money_rounding.h"

#include <algorithm>
#include <string>

namespace parklot {
namespace {

RunStaticReset reset_([] {
  UIController::instance = nullptr;
  UIController::sessionStarted = false;
});

constexpr float kTransitionInGoal = 2;  // past fully opaque, so the cover is complete early

}  // namespace

void UIController::OnCreate() {
  instance = this;
  canvas = gameObject().GetComponent<HudLayer>();
  if (!canvas) {
    log::Error("HUD '{}' has no HUD layer: money flights and the finger pointer cannot be placed",
               gameObject().name());
  }
  Listen(GameManager::OnMoneyChanged, [this] { ShowMoney(); });
  Listen(GameManager::OnXpChanged, [this] { ShowLevelProgress(); });
  if (sessionStarted) TransitionOut(kSceneStartClearSeconds);
  sessionStarted = true;
}

void UIController::OnFirstFrame() {
  const int level = GameManager::Level();
  if (txtCurrentLevel) txtCurrentLevel->text = std::to_string(level + 1);
  if (txtNextLevel) txtNextLevel->text = std::to_string(level + 2);
  ShowLevelProgress();
  // Whatever order the scene created the HUD and the progress store in, the counter starts
  // right.
  ShowMoney();
}

void UIController::OnDestroyed() {
  if (instance == this) instance = nullptr;
  // The area ended (or the game closed) with coins still in the air: the player was paid.
  CreditUnlanded(flying_);
  flying_ = 0;
}

void UIController::ShowMoney() {
  if (txtMoney && GameManager::instance) txtMoney->text = FormatMoney(GameManager::instance->Money());
}

void UIController::ShowLevelProgress() {
  if (!levelProgress || !GameManager::instance) return;
  const float progress = GameManager::instance->LevelProgress();
  // Experience may outrun the requirement; the bar never shows more than full.
  levelProgress->fillAmount = progress >= 0 ? std::min(progress, 1.0f) : 0.0f;
}

void UIController::TransitionIn(float duration, std::function<void()> callBack) {
  FadeTransition(transition ? transition->alpha : 0.0f, kTransitionInGoal, duration, std::move(callBack));
}

void UIController::TransitionOut(float duration, std::function<void()> callBack) {
  if (transition) transition->alpha = 1;
  FadeTransition(1, 0, duration, std::move(callBack));
}

void UIController::FadeTransition(float from, float to, float duration, std::function<void()> callBack) {
  // Owned by the HUD, so the callback (the next area's load) still comes when a scene has no
  // transition layer. The layer's opacity stops at fully opaque however far the fade goes.
  host()
      .tweens()
      .Custom(gameObject(), transition ? static_cast<const void*>(transition) : this, from, to, duration,
              [this](float alpha) {
                if (transition) transition->alpha = std::clamp(alpha, 0.0f, 1.0f);
              })
      .SetEase(Ease::InSine)
      .OnComplete(std::move(callBack));
}

void UIController::Collect(GameObject& money, float amount) {
  money.SetActive(false);
  GameObject& image = MakeFlyingImage();
  image.SetLocalPosition(glm::vec3(WorldToCanvasPosition(money.position()), 0));

  TweenEngine& tweens = host().tweens();
  tweens.Scale(image, glm::vec3(kFlightScale), kFlightSeconds).SetEase(Ease::Linear);
  // The goal is where the counter's icon is now; a flight never chases it.
  const glm::vec3 goal = target ? target->position() : image.position();
  GameObject* pick_up = &money;
  GameObject* flying = &image;
  flying_ += amount;
  tweens.Move(image, goal, kFlightSeconds).SetEase(Ease::InOutSine).OnComplete([this, pick_up, flying, amount] {
    Land(*pick_up, *flying, amount);
  });
}

void UIController::Land(GameObject& money, GameObject& image, float amount) {
  flying_ -= amount;
  if (GameManager::instance) {
    GameManager::instance->SetMoney(GameManager::instance->Money() + amount);
  } else {
    log::Error("payment of {} cannot be credited: the scene has no progress store", amount);
  }
  Image* picture = image.GetComponent<Image>();
  GameObject* pick_up = &money;
  GameObject* flying = &image;
  host()
      .tweens()
      .Fade(image, picture, &picture->colour, 0, kFadeSeconds)
      .OnComplete([this, pick_up, flying] {
        if (auto* haptics = host().Find<HapticsService>()) haptics->Play(HapticPattern::SoftImpact);
        scene().Destroy(*pick_up);
        scene().Destroy(*flying);
      });
}

GameObject& UIController::MakeFlyingImage() {
  // A fresh object in the icon's world placement, then hung below the HUD layer keeping it.
  GameObject& image = scene().CreateObject("MoneyImage");
  Image& picture = image.AddComponent<Image>();
  if (moneyImg) {
    const GameObject& icon = moneyImg->gameObject();
    image.SetPosition(icon.position());
    image.SetRotation(icon.rotation());
    image.SetLocalScale(icon.lossyScale());
    picture.sprite = moneyImg->sprite;
    picture.colour = moneyImg->colour;
    picture.fillMethod = moneyImg->fillMethod;
    picture.fillAmount = moneyImg->fillAmount;
    if (const UiRect* rect = icon.GetComponent<UiRect>()) {
      UiRect& copy = image.AddComponent<UiRect>();
      copy.size = rect->size;
      copy.pivot = rect->pivot;
    }
  }
  image.SetParent(&gameObject(), true);
  return image;
}

void UIController::LevelUpTrigger() {
  if (auto* gate = scene().FindFirst<UnlockableNextArea>(true)) {
    gate->OnLevelUpTrigger();
  } else {
    log::Error("HUD '{}' cannot end the area: the scene has no next-area gate", gameObject().name());
  }
}

void UIController::ShowIncomeBoostPanel() {
  if (incomeBoostPanel) {
    incomeBoostPanel->Show();
  } else {
    log::Error("HUD '{}' cannot offer the income boost: it has no income boost pop-up", gameObject().name());
  }
}

glm::vec2 UIController::WorldToCanvasPosition(const glm::vec3& position) {
  const Camera* camera = Camera::Main(scene());
  if (!camera || !canvas) {
    if (!reported_no_camera_) {
      log::Error("HUD '{}' cannot place world points: {}", gameObject().name(),
                 canvas ? "the scene has no camera" : "it has no HUD layer");
      reported_no_camera_ = true;
    }
    return glm::vec2(0);
  }
  return WorldToCanvasPosition(*canvas, *camera, position);
}

glm::vec2 UIController::WorldToCanvasPosition(const HudLayer& canvas, const Camera& camera,
                                              const glm::vec3& position) {
  const Viewport& screen = camera.host().viewport();
  const float aspect = screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 1;
  const glm::vec3 viewport = camera.WorldToViewportPoint(position, aspect);
  // The layer keeps its aspect and is letterboxed in the window, so the point goes through
  // the window's pixels and back into the layer's units the way the layer is placed.
  const glm::vec2 pixels{viewport.x * static_cast<float>(screen.width),
                         (1 - viewport.y) * static_cast<float>(screen.height)};
  return PlaceHud(canvas, screen).ToUnits(pixels);
}

}  // namespace parklot
