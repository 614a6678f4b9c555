#include "presentation/money_generator.h"

#include "economy/away_earnings.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "presentation/ui_controller.h"
#include "state/game_manager.h"
#include "state/money_in_transit.h"
#include "state/play_stats.h"

namespace parklot {
namespace {

RunStaticReset reset_([] { MoneyGenerator::instance = nullptr; });

}  // namespace

void MoneyGenerator::OnCreate() { instance = this; }

void MoneyGenerator::OnDestroyed() {
  if (instance == this) instance = nullptr;
  // The area ended (or the game closed) before these pick-ups were handed over: the player
  // was paid, so the money goes to the store without its flight.
  CreditUnlanded(waiting_);
  waiting_ = 0;
}

void MoneyGenerator::GenerateMoney(const glm::vec3& position, float amount, bool vip) {
  GameObject& money = scene().Instantiate(SingleMoney);
  money.SetPosition(position);
  waiting_ += amount;
  if (UIController::instance) UIController::instance->ShowPayment(position, amount, vip);
  // What the lot earns while the game is closed is measured on what its cars pay.
  lot_rate::NotePayment(host().preferences(), GameManager::Area(), amount);
  play_stats::NoteEarned(host().preferences(), GameManager::Area(), amount);
  // Many pick-ups share the name: each runs as its own sequence.
  StartSequence("HandOver", HandOver(money, amount, vip));
}

Sequence MoneyGenerator::HandOver(GameObject& money, float amount, bool vip) {
  co_await WaitSeconds(UIController::kPickUpSeconds);
  waiting_ -= amount;
  if (UIController::instance) {
    UIController::instance->Collect(money, amount, vip);
    co_return;
  }
  // Without a HUD there is no flight to credit on arrival; the payment is not lost for it.
  log::Error("money pick-up of {} has no HUD to fly to; credited at once", amount);
  if (GameManager::instance) GameManager::instance->SetMoney(GameManager::instance->Money() + amount);
  scene().Destroy(money);
}

}  // namespace parklot
