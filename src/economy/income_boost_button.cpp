/*
 * Drives a HUD button that is either an offer or a countdown. Show draws whichever state
 * GameManager reports, and the other paths lead back to it: a watched advert runs ActivateBooster,
 * which starts the boost and redraws, and Timer redraws once the boost has run out. The remaining
 * time is asked of GameManager on each tick, not counted here.
 */
#include "economy/income_boost_button.h"

#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "services/ads_manager.h"
#include "services/analytics_extension.h"
#include "state/game_manager.h"
#include "state/remote_variables.h"

#include <fmt/format.h>

namespace parklot {
namespace {

RunStaticReset reset_([] {
  IncomeBoostButton::OnBoostStarted.Clear();
  IncomeBoostButton::OnBoostEnded.Clear();
});

constexpr const char* kTimer = "Timer";

void SetShown(GameObject* element, bool shown) {
  if (element) element->SetActive(shown);
}

}  // namespace

void IncomeBoostButton::OnCreate() {
  // Decided at creation, so it may see the tuning of an earlier scene rather than this one's.
  if (GameManager::UnlockedSlotCount() < RemoteVariables::show_incomepanel_slot) {
    // Stays hidden until something calls Show, as the pop-up's later button does.
    gameObject().SetActive(false);
    return;
  }
  Show();
}

void IncomeBoostButton::Show() {
  if (txtDescription) txtDescription->text = fmt::format("{}% Income Boost", RemoteVariables::income_booster_percent);
  if (btn) btn->SetListener([this] { WatchAndActivate(); });

  const bool boosted = GameManager::IncomeBoostActive();
  GameObject& self = gameObject();
  self.SetLocalScale(glm::vec3(0));
  SetShown(active, boosted);
  if (btn) SetShown(&btn->gameObject(), !boosted);
  self.SetActive(true);
  host().tweens().Scale(self, glm::vec3(1), kGrowSeconds).SetEase(Ease::OutBack);

  if (boosted) {
    // Show also runs when a boost is restarted during its countdown; cancelling first keeps a
    // single timer going.
    CancelInvoke(kTimer);
    InvokeRepeating(kTimer, 0, kTimerSeconds, [this] { Timer(); });
  }
}

void IncomeBoostButton::Timer() {
  if (txtRemaining) txtRemaining->text = FormatRemaining(GameManager::IncomeBoostRemaining());
  if (GameManager::IncomeBoostActive()) return;
  // Stopped before the redraw and the announcement, so one end is announced once.
  CancelInvoke(kTimer);
  Show();
  OnBoostEnded.Raise();
}

std::string IncomeBoostButton::FormatRemaining(int seconds) {
  // Past the end the display is about to give way to the offer; it never counts up again.
  const long long left = seconds > 0 ? seconds : 0;
  // 3725 seconds give "02:05": the 62 minutes wrap to 2.
  return fmt::format("{:02}:{:02}", (left / 60) % 60, left % 60);
}

void IncomeBoostButton::WatchAndActivate() {
  // Blocked until the advert answers, so a second tap cannot ask for another.
  if (btn) btn->interactable = false;
  auto answer = [this, alive = std::weak_ptr<bool>(alive_)](bool watched) {
    if (alive.expired()) return;  // the scene ended while the advert played
    if (watched) {
      AnalyticsExtension::LogRVWatched("income_boost_button");
      ActivateBooster();
    }
    if (btn) btn->interactable = true;
  };
  if (AdsManager::instance) {
    AdsManager::instance->ShowRewarded(std::move(answer));
  } else {
    answer(false);
  }
}

void IncomeBoostButton::ActivateBooster() {
  // Leaves before the announcement, so listeners do not hear of a boost that never began.
  if (!GameManager::instance) {
    log::Error("income boost cannot start: the scene has no progress store to keep its start time");
    return;
  }
  GameManager::instance->ActivateIncomeBoost();
  Show();
  OnBoostStarted.Raise();
}

}  // namespace parklot
