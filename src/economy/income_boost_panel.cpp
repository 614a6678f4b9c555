/*
 * Runs a pop-up that offers the income boost and stops the game while the player decides. Show
 * shrinks the pieces to nothing and starts a sequence that brings them in one after another and
 * freezes time on the way. Both ways out, a watched advert and the later button, must set the time
 * scale back to 1, or the lot would stay frozen behind a closed pop-up.
 */
#include "economy/income_boost_panel.h"

#include "economy/income_boost_button.h"
#include "platform/host.h"
#include "platform/log.h"
#include "services/ads_manager.h"
#include "services/analytics_extension.h"
#include "state/remote_variables.h"

#include <fmt/format.h>

namespace parklot {
namespace {

void SetScale(UiRect* rect, float scale) {
  if (rect) rect->gameObject().SetLocalScale(glm::vec3(scale));
}

}  // namespace

void IncomeBoostPanel::OnFirstFrame() {
  if (btnActivate) btnActivate->AddListener([this] { Activate(); });
  if (btnLater) btnLater->AddListener([this] { Later(); });
}

void IncomeBoostPanel::Show() {
  // Shrunk before the object is switched on, so it does not appear at full size and a second
  // opening grows in like the first.
  SetScale(panelTransform, 0);
  SetScale(btnActivateTransform, 0);
  if (btnLater) btnLater->gameObject().SetLocalScale(glm::vec3(0));
  if (txtDescription) {
    txtDescription->text = fmt::format("Earn {}% MORE money from parking the cars for {} minutes!",
                                       RemoteVariables::income_booster_percent,
                                       RemoteVariables::income_booster_duration);
  }
  gameObject().SetActive(true);
  StartSequence("ShowCor", ShowCor());
}

Sequence IncomeBoostPanel::ShowCor() {
  TweenEngine& tweens = host().tweens();
  if (bg) tweens.Fade(bg->gameObject(), bg, &bg->colour, kDimmedOpacity, 0.3f).SetEase(Ease::InOutSine).SetRealTime();
  co_await WaitRealSeconds(0.2);
  if (panelTransform) {
    tweens.Scale(panelTransform->gameObject(), glm::vec3(1), 0.3f).SetEase(Ease::OutBack).SetRealTime();
  }
  co_await WaitRealSeconds(0.3);
  if (btnActivateTransform) {
    tweens.Scale(btnActivateTransform->gameObject(), glm::vec3(1), 0.3f).SetEase(Ease::OutBack).SetRealTime();
  }
  // The whole game stands still behind the offer.
  host().time().SetTimeScale(0);
  // The waits add up in real time: the panel starts at 0.2 seconds, the activate button and the
  // freeze come at 0.5, the later button at 3.5.
  co_await WaitRealSeconds(3);
  if (btnLater) tweens.Scale(btnLater->gameObject(), glm::vec3(1), 0.1f).SetEase(Ease::Linear).SetRealTime();
}

void IncomeBoostPanel::Activate() {
  // Both buttons, since a tap on the later one would close the pop-up while the advert's answer is
  // still due.
  SetButtonsInteractable(false);
  auto answer = [this, alive = std::weak_ptr<bool>(alive_)](bool watched) {
    if (alive.expired()) return;  // the scene ended while the advert played
    if (!watched) {
      // The pop-up stays open, and its backdrop takes every tap: the game must not run on
      // behind it (an advert that was shown has set the time scale back to 1).
      SetButtonsInteractable(true);
      // Only while open: a closed pop-up has no button left to start time again.
      if (gameObject().activeSelf()) host().time().SetTimeScale(0);
      return;
    }
    AnalyticsExtension::LogRVWatched("income_boost_panel");
    // Done outside the check below, so time restarts even with no HUD button set.
    host().time().SetTimeScale(1);
    if (incomeBoostButton) {
      incomeBoostButton->ActivateBooster();
    } else {
      log::Error("income boost pop-up '{}' has no HUD button to start the boost with", gameObject().name());
    }
    // Ready for the next opening, as after the later button.
    SetButtonsInteractable(true);
    gameObject().SetActive(false);
  };
  if (AdsManager::instance) {
    AdsManager::instance->ShowRewarded(std::move(answer));
  } else {
    // Without an ads manager this counts as not watched: the pop-up stays open and the later
    // button is the way out.
    answer(false);
  }
}

void IncomeBoostPanel::Later() {
  host().time().SetTimeScale(1);
  // The HUD button may have hidden itself at creation; Show brings it into view.
  if (incomeBoostButton) incomeBoostButton->Show();
  gameObject().SetActive(false);
}

void IncomeBoostPanel::SetButtonsInteractable(bool interactable) {
  if (btnActivate) btnActivate->interactable = interactable;
  if (btnLater) btnLater->interactable = interactable;
}

}  // namespace parklot
