#include "state/game_manager.h"

#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "platform/saturating.h"
#include "platform/services/analytics.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"
#include "state/stored_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace parklot {
namespace {

namespace keys = preference_keys;

Preferences& Store() { return Host::Current().preferences(); }


double BoostElapsedSeconds() {
  Host& host = Host::Current();
  return SecondsSinceStored(host.preferences(), host.clock(), keys::IncomeBoostStartTime);
}

double BoostLengthSeconds() { return static_cast<double>(RemoteVariables::income_booster_duration) * 60.0; }

// The stored money is read on every access; a damaged value is told of once a run.
bool money_damage_told = false;

RunStaticReset reset_([] {
  money_damage_told = false;
  GameManager::instance = nullptr;
  GameManager::OnMoneyChanged.Clear();
  GameManager::OnXpChanged.Clear();
  GameManager::OnLevelChanged.Clear();
});

}  // namespace

float GameManager::Money() const {
  const float money = host().preferences().GetFloat(keys::Money, 0);
  if (std::isfinite(money)) return money;
  // No price can be weighed against it (a stored NULL reads as NaN, 1e39 as infinity): the
  // damage of this one value, read as no money; the rewrite at creation then stores 0.
  if (!money_damage_told) {
    money_damage_told = true;
    log::Error("the stored money reads as {}, which is no amount of money; it counts as 0", money);
  }
  return 0;
}

void GameManager::SetMoney(float value) {
  host().preferences().SetFloat(keys::Money, value);
  OnMoneyChanged.Raise();
}

float GameManager::Experience() { return Store().GetFloat(keys::Experience, 0); }

void GameManager::SetExperience(float value) {
  Store().SetFloat(keys::Experience, value);
  OnXpChanged.Raise();
}

void GameManager::AddExperience(float amount) { SetExperience(Experience() + amount); }

float GameManager::LevelProgress() const {
  const int level = Level();
  const float base = level != 0 ? baseXpRequirement : 0.0f;
  return Experience() / (base + xpRequirementPerLevel * (static_cast<float>(level) + 1.0f));
}

int GameManager::Level() { return Store().GetInt(keys::Level, 0); }
void GameManager::SetLevel(int value) {
  const bool changed = Level() != value;
  Store().SetInt(keys::Level, value);
  if (changed) OnLevelChanged.Raise();
}
int GameManager::Area() { return Store().GetInt(keys::Area, 0); }
void GameManager::SetArea(int value) { Store().SetInt(keys::Area, value); }
int GameManager::PlayedLevel() { return Store().GetInt(keys::PlayedLevel, 0); }
void GameManager::SetPlayedLevel(int value) { Store().SetInt(keys::PlayedLevel, value); }
int GameManager::UnlockedSlotCount() { return Store().GetInt(keys::UnlockedSlotCount, 0); }
void GameManager::SetUnlockedSlotCount(int value) { Store().SetInt(keys::UnlockedSlotCount, value); }

bool GameManager::FirstOpen() { return ReadStoredFlag(Store(), keys::FirstOpen); }
void GameManager::SetFirstOpen(bool value) { WriteStoredFlag(Store(), keys::FirstOpen, value); }
bool GameManager::CountdownActive() { return ReadStoredFlag(Store(), keys::CountdownActive); }
void GameManager::SetCountdownActive(bool value) { WriteStoredFlag(Store(), keys::CountdownActive, value); }

bool GameManager::IncomeBoostActive() { return BoostElapsedSeconds() < BoostLengthSeconds(); }

int GameManager::IncomeBoostRemaining() {
  // A boost never started is some 63 billion seconds old, and a clock set far back gives a
  // start far ahead: both are outside int, so the answer is held at its ends.
  const double remaining = BoostLengthSeconds() - std::trunc(BoostElapsedSeconds());
  constexpr double kLowest = std::numeric_limits<int>::min();
  constexpr double kHighest = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(remaining, kLowest, kHighest));
}

void GameManager::ActivateIncomeBoost() {
  WriteStoredTicks(host().preferences(), keys::IncomeBoostStartTime, host().clock().NowTicks());
}

void GameManager::OnCreate() {
  instance = this;
  // Written back so the key exists from the first run on, and early listeners hear it.
  SetMoney(Money());
  if (!FirstOpen()) {
    if (auto* analytics = host().Find<AnalyticsService>()) analytics->ReportLevelStarted(SaturatingAdd(PlayedLevel(), 1));
  }
  SetFirstOpen(true);
}

void GameManager::OnFirstFrame() {
  // Without interstitials at session start, the first one of the run waits the full pause.
  if (!RemoteVariables::inter_on_session_start) {
    WriteStoredTicks(host().preferences(), keys::LastInterstitialSeconds, host().clock().NowTicks());
  }
}

void GameManager::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

}  // namespace parklot
