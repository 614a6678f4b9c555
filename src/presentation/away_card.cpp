/*
 * Fills the welcome-back card, opens it and pays its credit once or twice over. Both buttons end
 * in Pay, which hides the card and hands the HUD a callback; the stored credit is touched only
 * when that callback runs. Double goes through a rewarded advert first and reaches Pay only if the
 * advert was watched; otherwise the card stays open for another choice.
 */
#include "presentation/away_card.h"

#include "platform/host.h"
#include "platform/log.h"
#include "presentation/ui_controller.h"
#include "services/ads_manager.h"
#include "services/analytics_extension.h"
#include "state/game_manager.h"
#include "state/money_rounding.h"
#include "state/remote_variables.h"

#include <fmt/format.h>

#include <cmath>

namespace parklot {

std::string FormatAwayTime(double seconds) {
  // Fractions are dropped and negative times count as zero, so 59.9 reads "59 s" and -5 reads "0
  // s".
  const auto whole = static_cast<long long>(std::max(0.0, std::floor(seconds)));
  if (whole < 60) return fmt::format("{} s", whole);
  if (whole < 3600) {
    return whole % 60 ? fmt::format("{} min {:02} s", whole / 60, whole % 60) : fmt::format("{} min", whole / 60);
  }
  if (whole < 86400) {
    // The leftover seconds are dropped: 7620 s is 127 minutes, so 2 h and 127 % 60 = 7, "2 h 07
    // min".
    const long long minutes = whole / 60 % 60;
    return minutes ? fmt::format("{} h {:02} min", whole / 3600, minutes) : fmt::format("{} h", whole / 3600);
  }
  // Unlike the shorter forms, a zero second unit stays: 86400 s reads "1 d 0 h".
  return fmt::format("{} d {} h", whole / 86400, whole / 3600 % 24);
}

void AwayCard::Show(const AwayCredit& credit) {
  // The card can be shown more than once, but its handlers must be added only once.
  if (!listening_) {
    if (btnCollect) btnCollect->AddListener([this] { Collect(); });
    if (btnDouble) btnDouble->AddListener([this] { Double(); });
    listening_ = true;
  }
  if (txtAway) txtAway->text = "You were away " + FormatAwayTime(credit.seconds);
  if (txtEarned) txtEarned->text = FormatMoney(credit.money);
  if (txtTerms) {
    txtTerms->text = fmt::format("{}% of full play, up to {}", RemoteVariables::away_earnings_percent,
                                 FormatAwayTime(RemoteVariables::away_earnings_max_minutes * 60.0));
  }
  const bool offerDouble = GameManager::Level() >= 1;
  if (btnDouble) btnDouble->gameObject().SetActive(offerDouble);
  // Alone, the collect button takes the middle.
  if (btnCollect && btnDouble) {
    GameObject& collect = btnCollect->gameObject();
    const glm::vec3 at = collect.localPosition();
    // The place is mirrored from the double button, not from collect's own x, which an earlier
    // Show may have set to 0. With double at 120, collect goes to -120.
    collect.SetLocalPosition({offerDouble ? -std::abs(btnDouble->gameObject().localPosition().x) : 0.0f, at.y, at.z});
  }
  SetButtonsInteractable(true);
  gameObject().SetActive(true);
}

void AwayCard::Collect() { Pay(1); }

void AwayCard::Double() {
  // Both buttons lock while the advert runs, so Collect cannot pay the same credit meanwhile.
  SetButtonsInteractable(false);
  auto answer = [this, alive = std::weak_ptr<bool>(alive_)](bool watched) {
    if (alive.expired()) return;  // the scene ended while the advert played
    if (!watched) {
      SetButtonsInteractable(true);
      return;
    }
    AnalyticsExtension::LogRVWatched(kAdvertSource);
    Pay(2);
  };
  if (AdsManager::instance) {
    AdsManager::instance->ShowRewarded(std::move(answer));
  } else {
    answer(false);
  }
}

void AwayCard::Pay(float factor) {
  SetButtonsInteractable(false);
  gameObject().SetActive(false);
  // The credit leaves the store with the landing of its money, in one batch: a scene that
  // ends before the landing shows the card again next time, and nothing is paid twice.
  auto credit = [factor] {
    // The callback holds only the factor, not the card, and looks up the store at the landing.
    // Without one it returns before TakeAwayCredit, so the credit is not taken.
    GameManager* progress = GameManager::instance;
    if (!progress) {
      log::Error("away earnings cannot be credited: the scene has no progress store");
      return;
    }
    TakeAwayCredit(progress->host().preferences(), factor,
                   [progress](float amount) { progress->SetMoney(progress->Money() + amount); });
  };
  if (UIController* hud = UIController::instance) {
    const glm::vec3 from = moneyFrom ? moneyFrom->position() : glm::vec3(0);
    hud->FlyMoney(glm::vec2(hud->gameObject().InverseTransformPoint(from)), std::move(credit));
  } else {
    credit();
  }
}

void AwayCard::SetButtonsInteractable(bool interactable) {
  if (btnCollect) btnCollect->interactable = interactable;
  if (btnDouble) btnDouble->interactable = interactable;
}

}  // namespace parklot
