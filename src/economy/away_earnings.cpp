/*
 * Turns the time between two runs into money the player can collect. During play, payments gather
 * in a fresh sum, and WriteThrough regularly folds them, with the played seconds, into a fading
 * average. The next start multiplies that average by the time since the stamp and adds the result
 * to a waiting credit. These functions hand everything on through the preference store, and the
 * absence must be settled before the stamp moves, since moving it erases the absence's length.
 */
#include "economy/away_earnings.h"

#include "platform/host.h"
#include "presentation/away_card.h"
#include "state/game_manager.h"
#include "state/play_stats.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"
#include "state/stored_values.h"

#include <algorithm>
#include <cmath>

namespace parklot {

namespace keys = preference_keys;

namespace lot_rate {
namespace {

// A measurement of another area says nothing about this one.
void MeasureArea(Preferences& store, int area) {
  if (store.HasKey(keys::LotRateArea) && store.GetInt(keys::LotRateArea, -1) == area) return;
  store.SetInt(keys::LotRateArea, area);
  store.SetFloat(keys::LotRateEarned, 0);
  store.SetFloat(keys::LotRateSeconds, 0);
  store.SetFloat(keys::LotRateFresh, 0);
}

}  // namespace

void NotePayment(Preferences& store, int area, float amount) {
  store.WriteAtomically([&] {
    MeasureArea(store, area);
    // Waits here unfaded; PerSecond does not see it until the next NotePlay moves it into the
    // earned sum.
    store.SetFloat(keys::LotRateFresh, store.GetFloat(keys::LotRateFresh, 0) + amount);
  });
}

void NotePlay(Preferences& store, int area, double gameSeconds) {
  store.WriteAtomically([&] {
    MeasureArea(store, area);
    // Earnings and seconds fade by the same factor, so a steady rate stays put: a 5 second note
    // keeps exp(-5/300), about 0.983, of both, and a lot paying 2 per second still divides to 2.
    const double keep = std::exp(-gameSeconds / kMemorySeconds);
    // What was paid since the last note was paid during these seconds, not before them.
    const double earned = store.GetFloat(keys::LotRateEarned, 0) * keep + store.GetFloat(keys::LotRateFresh, 0);
    store.SetFloat(keys::LotRateEarned, static_cast<float>(earned));
    store.SetFloat(keys::LotRateFresh, 0);
    store.SetFloat(keys::LotRateSeconds, static_cast<float>(store.GetFloat(keys::LotRateSeconds, 0) * keep + gameSeconds));
  });
}

float PerSecond(const Preferences& store, int area) {
  if (!store.HasKey(keys::LotRateArea) || store.GetInt(keys::LotRateArea, -1) != area) return 0;
  const float seconds = store.GetFloat(keys::LotRateSeconds, 0);
  const float earned = store.GetFloat(keys::LotRateEarned, 0);
  // Negated comparisons, so that a value that is not a number also gives 0.
  if (!(seconds > 0) || !(earned > 0)) return 0;
  return earned / seconds;
}

}  // namespace lot_rate

AwayCredit PendingAwayCredit(const Preferences& store) {
  return {store.GetFloat(keys::AwayCredit, 0), static_cast<double>(store.GetFloat(keys::AwayCreditSeconds, 0))};
}

void StampPlayTime(Preferences& store, ClockTicks now) { WriteStoredTicks(store, keys::LastPlayedTime, now); }

float TakeAwayCredit(Preferences& store, float factor, const std::function<void(float)>& pay) {
  float paid = 0;
  store.WriteAtomically([&] {
    // Read first, since the next two lines remove what it reads.
    const AwayCredit credit = PendingAwayCredit(store);
    store.DeleteKey(keys::AwayCredit);
    store.DeleteKey(keys::AwayCreditSeconds);
    if (!credit.any()) return;
    paid = credit.money * factor;
    pay(paid);
  });
  return paid;
}

AwayCredit SettleAwayTime(Preferences& store, ClockTicks now, int area) {
  store.WriteAtomically([&] {
    // An absent stamp reads as year 1: without this test a first start would be paid the cap.
    if (store.HasKey(keys::LastPlayedTime)) {
      // A stamp ahead of the clock gives a negative span and fails the test below, yet the stamp
      // is still moved to now, so later absences are measured by the corrected clock.
      const double away = TicksToSeconds(now - ReadStoredTicks(store, keys::LastPlayedTime));
      if (away > kLeastAwaySeconds) {
        const double cap = std::max(0, RemoteVariables::away_earnings_max_minutes) * 60.0;
        const double share = std::max(0, RemoteVariables::away_earnings_percent) / 100.0;
        // Whole money, so that what lands is what the card said.
        const double paid = std::floor(lot_rate::PerSecond(store, area) * share * std::min(away, cap));
        if (paid > 0) {
          const AwayCredit before = PendingAwayCredit(store);
          store.SetFloat(keys::AwayCredit, static_cast<float>(before.money + paid));
          // The uncapped time is added, so the seconds give the real absence even where the money
          // stopped at the cap.
          store.SetFloat(keys::AwayCreditSeconds, static_cast<float>(before.seconds + away));
        }
      }
    }
    StampPlayTime(store, now);
  });
  return PendingAwayCredit(store);
}

void AwayEarnings::OnFirstFrame() {
  area_ = GameManager::Area();
  const AwayCredit credit = SettleAwayTime(host().preferences(), host().clock().NowTicks(), area_);
  if (credit.any() && card) card->Show(credit);
}

void AwayEarnings::OnFrame() {
  real_ += host().time().realDeltaTime;
  game_ += host().time().deltaTime;
  // Real time paces the writes and game time feeds the rate, so a pause moves the stamp on without
  // lowering the rate.
  if (real_ >= kStampSeconds) WriteThrough();
}

void AwayEarnings::OnDestroyed() { WriteThrough(); }

void AwayEarnings::WriteThrough() {
  Preferences& store = host().preferences();
  store.WriteAtomically([&] {
    StampPlayTime(store, host().clock().NowTicks());
    if (game_ > 0) lot_rate::NotePlay(store, area_, game_);
    play_stats::NotePlayTime(store, real_);
  });
  // Both were noted in the batch above; keeping them would count the same seconds again.
  real_ = 0;
  game_ = 0;
}

}  // namespace parklot
