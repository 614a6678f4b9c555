#include "presentation/ui_controller.h"

#include "economy/unlockable_next_area.h"

#include "economy/income_boost_panel.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/run_statics.h"
#include "platform/saturating.h"
#include "platform/services/haptics.h"
#include "presentation/audio_manager.h"
#include "state/game_manager.h"
#include "state/money_in_transit.h"
#include "state/money_rounding.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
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
  shown_level_ = GameManager::Level();
  Listen(GameManager::OnLevelChanged, [this] {
    ShowLevel();
    // The bar counts toward the next level of the new texts.
    ShowLevelProgress();
  });
  if (sessionStarted) TransitionOut(kSceneStartClearSeconds);
  sessionStarted = true;
}

void UIController::OnFirstFrame() {
  shown_level_ = GameManager::Level();
  ShowLevel();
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
  if (!txtMoney || !GameManager::instance) return;
  const float money = GameManager::instance->Money();
  host().tweens().Kill(&counter_shown_);
  if (landing_ && money > counter_shown_) {
    host()
        .tweens()
        .Custom(gameObject(), &counter_shown_, counter_shown_, money, kCountSeconds,
                [this](float value) {
                  counter_shown_ = value;
                  txtMoney->text = FormatMoney(value);
                })
        .SetEase(Ease::OutQuad);
    return;
  }
  // Spending, and the store announcing the money at the start, show at once.
  counter_shown_ = money;
  txtMoney->text = FormatMoney(money);
}

void UIController::ShowLevel() {
  const int level = GameManager::Level();
  if (txtCurrentLevel) txtCurrentLevel->text = std::to_string(SaturatingAdd(level, 1));
  if (txtNextLevel) txtNextLevel->text = std::to_string(SaturatingAdd(level, 2));
  // Only a rise is a moment; the start-over of the areas lowers the level under the cover.
  if (level > shown_level_) ShowLevelUp();
  shown_level_ = level;
}

void UIController::ShowLevelUp() {
  if (AudioManager::instance) AudioManager::instance->PlayLevelUp();
  if (!levelUpBanner) return;
  if (txtLevelUp) txtLevelUp->text = fmt::format("LEVEL {}", GameManager::Level() + 1);
  TweenEngine& tweens = host().tweens();
  tweens.Kill(levelUpBanner);
  levelUpBanner->SetActive(true);
  levelUpBanner->SetLocalScale(glm::vec3(0));
  // Real time: a pop-up that pauses the game may open at the same moment.
  constexpr float kPop = 0.25f;
  tweens.Scale(*levelUpBanner, glm::vec3(1), kPop).SetEase(Ease::OutBack).SetRealTime();
  GameObject* banner = levelUpBanner;
  tweens.Scale(*levelUpBanner, glm::vec3(0), kPop)
      .SetDelay(kBannerSeconds - kPop)
      .SetEase(Ease::InBack)
      .SetRealTime()
      .OnComplete([banner] { banner->SetActive(false); });
}

void UIController::ShowPayment(const glm::vec3& position, float amount, bool vip) {
  GameObject& parent = effects ? *effects : gameObject();
  GameObject& payment = scene().CreateObject("Payment", &parent);
  const glm::vec3 start(WorldToCanvasPosition(position) + kPaymentOffset, 0);
  payment.SetLocalPosition(start);
  payment.AddComponent<UiRect>().size = {420, 100};
  auto& group = payment.AddComponent<OpacityGroup>();
  group.interactable = false;
  group.blocksTaps = false;
  const std::string text = fmt::format("+{}", FormatMoney(amount));
  const float size = vip ? 84.0f : 64.0f;
  // A dark copy a little lower and to the right stands in for an outline over the world.
  GameObject& shadow = scene().CreateObject("Shadow", &payment);
  shadow.SetLocalPosition({4, -4, 0});
  shadow.AddComponent<UiRect>().size = {420, 100};
  auto& dark = shadow.AddComponent<Label>();
  dark.text = text;
  dark.fontSize = size;
  dark.colour = {0.1f, 0.07f, 0.0f, 0.9f};
  GameObject& front = scene().CreateObject("Amount", &payment);
  front.AddComponent<UiRect>().size = {420, 100};
  auto& label = front.AddComponent<Label>();
  label.text = text;
  label.fontSize = size;
  label.colour = vip ? glm::vec4(1, 0.93f, 0.55f, 1) : glm::vec4(1, 0.784f, 0.239f, 1);

  TweenEngine& tweens = host().tweens();
  tweens.LocalMove(payment, start + glm::vec3(0, kPaymentRise, 0), kPaymentSeconds).SetEase(Ease::OutQuad);
  GameObject* done = &payment;
  OpacityGroup* fading = &group;
  constexpr float kFadeShare = 1.0f / 3;
  tweens.Custom(payment, fading, 1, 0, kPaymentSeconds * kFadeShare, [fading](float a) { fading->alpha = a; })
      .SetDelay(kPaymentSeconds * (1 - kFadeShare))
      .SetEase(Ease::Linear)
      .OnComplete([this, done] { scene().Destroy(*done); });
}

void UIController::CelebratePurchase(const glm::vec3& position) {
  // Seeded by the frame, so a replay shows the same burst and the game's random sources are
  // left alone.
  const auto seed = static_cast<std::uint64_t>(host().time().frameCount) * 0x9E3779B97F4A7C15ull + 1;
  ParticleBurst::Spawn(scene(), position + glm::vec3(0, 0.5f, 0), burstColour, kBurstParticles, seed);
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

void UIController::Collect(GameObject& money, float amount, bool vip) {
  money.SetActive(false);
  GameObject& image = MakeFlyingImage();
  image.SetLocalPosition(glm::vec3(WorldToCanvasPosition(money.position()), 0));

  TweenEngine& tweens = host().tweens();
  tweens.Scale(image, glm::vec3(kFlightScale), kFlightSeconds).SetEase(Ease::Linear);
  // The goal is where the counter's icon is now; a flight never chases it.
  const glm::vec3 goal = target ? target->position() : image.position();
  flying_ += amount;
  const std::uint32_t slot = KeepFlight({.money = &money, .image = &image, .amount = amount, .vip = vip});
  tweens.Move(image, goal, kFlightSeconds).SetEase(Ease::InOutSine).OnComplete([this, slot] {
    const Flight flight = TakeFlight(slot);
    Land(*flight.money, *flight.image, flight.amount, flight.vip);
  });
}

std::uint32_t UIController::KeepFlight(const Flight& flight) {
  if (free_flights_.empty()) {
    flights_.push_back(flight);
    // Room for as many slots as there are, so handing one back never allocates.
    free_flights_.reserve(flights_.capacity());
    return static_cast<std::uint32_t>(flights_.size() - 1);
  }
  const std::uint32_t slot = free_flights_.back();
  free_flights_.pop_back();
  flights_[slot] = flight;
  return slot;
}

UIController::Flight UIController::TakeFlight(std::uint32_t slot) {
  const Flight flight = flights_[slot];
  free_flights_.push_back(slot);
  return flight;
}

void UIController::Land(GameObject& money, GameObject& image, float amount, bool vip) {
  flying_ -= amount;
  if (AudioManager::instance) AudioManager::instance->PlayCoin(vip);
  if (target) {
    // Each coin punches the icon it lands on from its rest size, however many arrive.
    host().tweens().Kill(target, true);
    host().tweens().PunchScale(*target, glm::vec3(0.25f), 0.2f, 1, 1);
  }
  if (GameManager::instance) {
    landing_ = true;
    GameManager::instance->SetMoney(GameManager::instance->Money() + amount);
    landing_ = false;
  } else {
    log::Error("payment of {} cannot be credited: the scene has no progress store", amount);
  }
  FadeAway(image, &money);
}

void UIController::FadeAway(GameObject& image, GameObject* money) {
  Image* picture = image.GetComponent<Image>();
  // The coin's opacity group fades it with what is drawn on it (its "$").
  OpacityGroup* whole = image.GetComponent<OpacityGroup>();
  const std::uint32_t slot =
      KeepFlight({.money = money, .image = &image, .picture = picture, .whole = whole, .alpha = picture->colour.a});
  host()
      .tweens()
      .Custom(image, picture, 1, 0, kFadeSeconds,
              [this, slot](float share) {
                const Flight& flight = flights_[slot];
                if (flight.whole) {
                  flight.whole->alpha = share;
                } else {
                  flight.picture->colour.a = flight.alpha * share;
                }
              })
      .OnComplete([this, slot] {
        const Flight flight = TakeFlight(slot);
        if (auto* haptics = host().Find<HapticsService>()) haptics->Play(HapticPattern::SoftImpact);
        if (flight.money) scene().Destroy(*flight.money);
        scene().Destroy(*flight.image);
      });
}

namespace {

// The look of a HUD element and of everything drawn on it (the icon's "$"): plain data, so
// the copy refers to nothing of the original.
void CopyLook(const GameObject& from, GameObject& to) {
  if (const auto* rect = from.GetComponent<UiRect>()) {
    UiRect& copy = to.AddComponent<UiRect>();
    copy.size = rect->size;
    copy.pivot = rect->pivot;
  }
  if (const auto* label = from.GetComponent<Label>()) {
    Label& copy = to.AddComponent<Label>();
    copy.text = label->text;
    copy.colour = label->colour;
    copy.fontSize = label->fontSize;
    copy.align = label->align;
  }
  for (const GameObject* child : from.children()) {
    if (!child->activeSelf()) continue;
    GameObject& part = to.scene().CreateObject(child->name(), &to);
    part.SetLocalPosition(child->localPosition());
    part.SetLocalRotation(child->localRotation());
    part.SetLocalScale(child->localScale());
    if (const auto* image = child->GetComponent<Image>()) {
      Image& copy = part.AddComponent<Image>();
      copy.sprite = image->sprite;
      copy.colour = image->colour;
      copy.fillMethod = image->fillMethod;
      copy.fillAmount = image->fillAmount;
    }
    CopyLook(*child, part);
  }
}

}  // namespace

void UIController::FlyMoney(glm::vec2 from, std::function<void()> credit) {
  GameObject& image = MakeFlyingImage();
  image.SetLocalPosition(glm::vec3(from, 0));
  TweenEngine& tweens = host().tweens();
  tweens.Scale(image, glm::vec3(kFlightScale), kFlightSeconds).SetEase(Ease::Linear);
  const glm::vec3 goal = target ? target->position() : image.position();
  GameObject* flying = &image;
  tweens.Move(image, goal, kFlightSeconds).SetEase(Ease::InOutSine).OnComplete([this, flying, credit = std::move(credit)] {
    if (credit) credit();
    FadeAway(*flying, nullptr);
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
    CopyLook(icon, image);
  }
  auto& whole = image.AddComponent<OpacityGroup>();
  whole.interactable = false;
  whole.blocksTaps = false;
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
  return WorldToCanvasPosition(canvas, camera.Matrices(Aspect(screen)), screen, position);
}

glm::vec2 UIController::WorldToCanvasPosition(const HudLayer& canvas, const CameraMatrices& camera,
                                              const Viewport& screen, const glm::vec3& position) {
  const glm::vec3 viewport = camera.WorldToViewportPoint(position);
  // The layer keeps its aspect and is letterboxed in the window, so the point goes through
  // the window's pixels and back into the layer's units the way the layer is placed.
  const glm::vec2 pixels{viewport.x * static_cast<float>(screen.width),
                         (1 - viewport.y) * static_cast<float>(screen.height)};
  return PlaceHud(canvas, screen).ToUnits(pixels);
}

float UIController::Aspect(const Viewport& screen) {
  return screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 1;
}

}  // namespace parklot
