#include "economy/unlockable_next_area.h"

#include "economy/purchase.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/saturating.h"
#include "platform/services/analytics.h"
#include "presentation/audio_manager.h"
#include "presentation/tutorial.h"
#include "presentation/ui_controller.h"
#include "services/ads_manager.h"
#include "services/analytics_extension.h"
#include "state/play_stats.h"
#include "state/game_manager.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"
#include "state/stored_values.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace parklot {
namespace {

namespace keys = preference_keys;

float CurrentMoney(const Preferences& store) {
  return GameManager::instance ? GameManager::instance->Money() : store.GetFloat(keys::Money, 0);
}

// A time stamp's text, if one is stored. A text that is not a tick count is left behind: its
// readers take it as 0 either way, and an empty text is never written back.
std::optional<std::string> StoredTimeText(const Preferences& store, std::string_view key) {
  if (!store.HasKey(key)) return std::nullopt;
  std::string text = store.GetString(key, "");
  if (!ParseTicks(text)) return std::nullopt;
  return text;
}

// What the player keeps when the areas start over.
struct KeptProgress {
  float money;
  int playedLevel;
  int soundToggle;
  int musicToggle;
  int vibrationToggle;
  int unlockedSlotCount;
  std::optional<std::string> lastInterstitial;
  std::optional<std::string> incomeBoostStart;
  play_stats::Saved stats;

  static KeptProgress Note(const Preferences& store) {
    return {CurrentMoney(store),
            GameManager::PlayedLevel(),
            AudioManager::SoundToggle(),
            AudioManager::MusicToggle(),
            AudioManager::VibrationToggle(),
            GameManager::UnlockedSlotCount(),
            StoredTimeText(store, keys::LastInterstitialSeconds),
            StoredTimeText(store, keys::IncomeBoostStartTime),
            play_stats::Save(store)};
  }
};

void WriteBack(Preferences& store, const KeptProgress& kept);

// Erases everything else: area, experience, every purchase flag. One atomic batch, so a
// crash half way through never leaves a save with the money and settings gone.
void StartAreasOver(Preferences& store) {
  const KeptProgress kept = KeptProgress::Note(store);
  store.WriteAtomically([&] { WriteBack(store, kept); });
}

void WriteBack(Preferences& store, const KeptProgress& kept) {
  store.DeleteAll();
  GameManager::SetPlayedLevel(kept.playedLevel);
  if (GameManager::instance) {
    GameManager::instance->SetMoney(kept.money);
  } else {
    store.SetFloat(keys::Money, kept.money);
  }
  Tutorial::SetIsPurchaseTutorialCompleted(true);
  Tutorial::SetIsTutorialCompleted(true);
  GameManager::SetLevel(1);
  // Keeps the progress store from reporting a first launch when the first area starts again.
  GameManager::SetFirstOpen(true);
  AudioManager::SetSoundToggle(kept.soundToggle);
  AudioManager::SetMusicToggle(kept.musicToggle);
  AudioManager::SetVibrationToggle(kept.vibrationToggle);
  GameManager::SetUnlockedSlotCount(kept.unlockedSlotCount);
  // A time stamp never stored stays absent, so its readers keep their default.
  if (kept.lastInterstitial) store.SetString(keys::LastInterstitialSeconds, *kept.lastInterstitial);
  if (kept.incomeBoostStart) store.SetString(keys::IncomeBoostStartTime, *kept.incomeBoostStart);
  play_stats::Restore(store, kept.stats);
}

// Area a is the scene with build index a + 1; index 0 is not an area.
// A stored area outside the run of areas loads the nearest one.
void LoadNextArea(Host& host) { host.LoadScene(std::clamp(GameManager::Area(), 0, GameManager::AreaCount - 1) + 1); }

}  // namespace

void UnlockableNextArea::OnCreate() {
  // Waits, switched off, for a purchase's chain to reveal it.
  if (hideOnAwake) gameObject().SetActive(false);
}

void UnlockableNextArea::OnFirstFrame() {
  Listen(GameManager::OnMoneyChanged, [this] { ShowPrice(); });
  ShowPrice();
}

void UnlockableNextArea::ShowPrice() { purchase::ShowPrice(txtPrice, price, CurrentMoney(host().preferences())); }

void UnlockableNextArea::OnTapped() {
  // The gate keeps its collider while it shrinks; a second tap must not pay twice.
  if (ending_) return;
  purchase::AsOnePurchase([this] {
    if (!purchase::PayWithMoney(price)) return;
    purchase::Celebrate(gameObject());
    OnLevelUpTrigger();
  });
}

void UnlockableNextArea::OnLevelUpTrigger() {
  if (ending_) {
    log::Info("next-area gate '{}': the area is already ending, the trigger is ignored", gameObject().name());
    return;
  }
  ending_ = true;

  // The area step and the start-over are saved with the payment that bought them.
  purchase::AsOnePurchase([this] {
    if (RemoteVariables::inter_trigger_onlevelend &&
        GameManager::UnlockedSlotCount() >= RemoteVariables::first_inter_slot && AdsManager::instance) {
      AdsManager::instance->ShowInterstitial();
    }
    AnalyticsExtension::LogLevelCompleted(SaturatingAdd(GameManager::PlayedLevel(), 1));
    GameManager::SetArea(SaturatingAdd(GameManager::Area(), 1));
    GameManager::SetPlayedLevel(SaturatingAdd(GameManager::PlayedLevel(), 1));
    if (auto* analytics = host().Find<AnalyticsService>()) analytics->ReportLevelStarted(SaturatingAdd(GameManager::PlayedLevel(), 1));
    if (GameManager::Area() >= GameManager::AreaCount) StartAreasOver(host().preferences());
  });

  host().tweens().Scale(gameObject(), glm::vec3(0), kShrinkSeconds).SetEase(Ease::InBack);
  // The HUD runs the cover, so the load must not depend on the gate still being there.
  auto load = [&host = host()] { LoadNextArea(host); };
  if (UIController::instance) {
    UIController::instance->TransitionIn(kTransitionSeconds, load);
  } else {
    log::Error("next-area gate '{}': the scene has no HUD to cover the change of area", gameObject().name());
    Invoke("LoadNextArea", kTransitionSeconds, load);
  }
}

}  // namespace parklot
