#include "parking/car_controller.h"

#include "economy/income_boost_button.h"
#include "parking/car_pool.h"
#include "parking/car_price.h"
#include "parking/car_standing_point.h"
#include "parking/parking_place.h"
#include "platform/footprint.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/drive_route.h"
#include "platform/path_destination.h"
#include "platform/path_mover.h"
#include "platform/render.h"
#include "platform/run_statics.h"
#include "platform/services/audio_source.h"
#include "platform/services/haptics.h"
#include "platform/turning_path.h"
#include "presentation/audio_manager.h"
#include "presentation/car_canvas.h"
#include "presentation/money_generator.h"
#include "presentation/randomize_material.h"
#include "presentation/tutorial.h"
#include "services/ads_manager.h"
#include "services/analytics_extension.h"
#include "state/play_stats.h"
#include "state/game_manager.h"
#include "state/remote_variables.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include <string>

namespace parklot {
namespace {

RunStaticReset reset_([] {
  CarController::OnSelected.Clear();
  CarController::OnCarArrived.Clear();
});

constexpr const char* kStartCountdown = "StartCountdown";

float BoostBonus(float price) { return car_price::BoostBonus(price, RemoteVariables::income_booster_percent); }

}  // namespace

void CarController::OnCreate() {
  GameObject& self = gameObject();
  honk = self.GetComponent<AudioSource>();
  destinationSetter = self.GetComponent<PathDestination>();
  aiPathMover = self.GetComponent<PathMover>();
  collider_ = self.GetComponent<BoxCollider>();
  randomizedMaterials = self.GetComponentsInChildren<RandomizeMaterial>(true);
  // A template without these makes a car that never reaches its place or shows no price.
  std::string missing;
  if (!destinationSetter) missing += " PathDestination";
  if (!aiPathMover) missing += " PathMover";
  if (!carCanvas) missing += " carCanvas";
  if (!missing.empty()) log::Error("car \"{}\" is incomplete, it lacks:{}", self.name(), missing);

  Listen(IncomeBoostButton::OnBoostStarted, [this] { OnBoostStarted(); });
  Listen(IncomeBoostButton::OnBoostEnded, [this] { OnBoostEnded(); });
  Listen(OnSelected, [this](CarController* car) {
    if (highlight) highlight->SetActive(car == this);
  });
  if (aiPathMover) Listen(aiPathMover->OnTargetReached, [this] { OnMovementCompleted(); });
  // Room for the longest back-out's claim, so no back-out allocates.
  const std::size_t claim_steps = static_cast<std::size_t>(kBackOutAway / kClaimStep) + 2;
  if (auto* footprint = self.GetComponent<Footprint>()) footprint->ReserveClaim(claim_steps);
  swept_.reserve(claim_steps);
}

void CarController::Reset() {
  disabledPerson = false;
  electricVehicle = false;
  showOrder = false;
  needGas = false;
  sideOrder = Side::none;
  rowOrder = -1;
  bonus = 0;
}

void CarController::Initialize() {
  if (GameManager::Level() == 0) isVip = false;
  vipClaimed = false;
  // The paint is looks only: drawn from the cosmetic source so it never shifts the game.
  const int rPaint = host().looksRandom().Range(0, kVipPaintChoices);
  for (RandomizeMaterial* part : randomizedMaterials) {
    if (isVip) {
      part->SetVIP(rPaint);
    } else {
      part->Randomize();
    }
  }
  if (collider_) collider_->SetEnabled(true);
  // A new order for the mover, so nothing left from the car's last use can arrive.
  if (destinationSetter) destinationSetter->target = nullptr;
  if (aiPathMover) {
    aiPathMover->canMove = false;
    aiPathMover->maxSpeed = defaultSpeed;
  }
  state = State::instantiated;
  leaving_ = false;
  if (auto* footprint = gameObject().GetComponent<Footprint>()) {
    footprint->ClearClaim();
    footprint->ClearRoute();
  }

  if (carCanvas) {
    carCanvas->SetDisabled(disabledPerson);
    carCanvas->SetOrder(showOrder, sideOrder, rowOrder);
    carCanvas->SetElectric(electricVehicle);
    carCanvas->SetGas(needGas);
    carCanvas->SetVip(isVip, [this, rPaint] { ClaimVip(rPaint); });
  }
  const car_price::Price price = car_price::PriceOf(
      {.disabled = disabledPerson,
       .electric = electricVehicle,
       .gas = needGas,
       .showOrder = showOrder,
       .side = sideOrder,
       .row = rowOrder,
       .vip = isVip},
      {.parkPrice = parkPrice,
       .area = GameManager::Area(),
       .boostActive = GameManager::IncomeBoostActive(),
       .boostPercent = RemoteVariables::income_booster_percent,
       .vipAdditionalPrice = RemoteVariables::vip_additional_price,
       .purchaseTutorialDone = Tutorial::IsPurchaseTutorialCompleted()});
  bonus = price.bonus;
  currentParkPrice = price.price;
  ShowPrice();
}

void CarController::ShowPrice() {
  if (carCanvas) carCanvas->SetPrice(currentParkPrice);
}

void CarController::SetIdle() {
  RotateWheels(false, 0);
  // The roll-in's lane is free again; the car now covers only its bay.
  if (auto* footprint = gameObject().GetComponent<Footprint>()) footprint->ClearClaim();
  state = State::idle;
  // Before the first level-up a car waits at its bay for as long as it takes; so does one
  // whose VIP offer the player claimed while it rolled in.
  if (GameManager::Level() >= 1 && !vipClaimed) StartSequence(kStartCountdown, StartCountdown());
  OnCarArrived.Raise(this);
}

Sequence CarController::StartCountdown() {
  co_await WaitSeconds(host().random().Range(kHornDelayMin, kHornDelayMax));
  const float duration = isVip && RemoteVariables::vip_leaves_quicker ? kVipWaitingSeconds : kWaitingSeconds;
  if (carCanvas) carCanvas->ShowWaitingProgress(duration, [this] { Leave(); });
  StartSequence("Honk", Honk());
}

Sequence CarController::Honk() {
  if (honk && !hornClip.empty()) honk->PlayOneShot(hornClip);
  SetLights(true);
  co_await WaitSeconds(kLightFlashSeconds);
  SetLights(false);
  co_await WaitSeconds(kLightFlashSeconds);
  SetLights(true);
  co_await WaitSeconds(kLightFlashSeconds);
  SetLights(false);
}

void CarController::SetLights(bool on) {
  for (GameObject* light : carlights) {
    if (light) light->SetActive(on);
  }
}

void CarController::OnTapped() {
  // A VIP car is taken only through its overlay's claim button.
  if (state == State::idle && !isVip) OnSelected.Raise(this);
}

void CarController::ClaimVip(int rPaint) {
  AnalyticsExtension::LogVIPUsed(rPaint);
  StopSequence(kStartCountdown);
  isVip = false;
  vipClaimed = true;
  if (carCanvas) carCanvas->ResetVip();
  OnSelected.Raise(this);
}

void CarController::PathfindToExit(bool shouldPathfind, GameObject* exit) {
  pathfindToExit = shouldPathfind;
  closestExit = exit;
}

void CarController::Move() {
  if (state != State::idle || !parkedPlace) return;
  StopSequence(kStartCountdown);
  if (carCanvas) carCanvas->ResetUI();
  if (highlight) highlight->SetActive(false);
  state = State::moving;
  // A place without its own parking target is driven to itself, so the car still arrives.
  GameObject* goal = parkedPlace->parkTarget ? parkedPlace->parkTarget : &parkedPlace->gameObject();
  if (destinationSetter) destinationSetter->target = goal;
  if (aiPathMover) {
    aiPathMover->alignRun = kParkingRun;
    aiPathMover->standsAtEnd = true;
  }
  StartSequence("MoveAI", MoveAI());
  RotateWheels(true, 1);
}

Sequence CarController::MoveAI() {
  co_await NextFrame();
  if (!aiPathMover) co_return;
  aiPathMover->SetEnabled(true);
  aiPathMover->canMove = true;
}

void CarController::OnMovementCompleted() {
  if (state == State::parked || state == State::completed) {
    // The end of the drive to the exit.
    if (CarPool::instance) {
      CarPool::instance->RemoveCar(this);
    } else {
      gameObject().SetActive(false);
    }
    return;
  }
  // Arrivals are only expected at the end of a drive Move started; any other is ignored.
  if (state == State::moving) Park();
}

void CarController::Park() {
  if (RemoteVariables::inter_trigger_on_parked &&
      GameManager::UnlockedSlotCount() >= RemoteVariables::first_inter_slot && AdsManager::instance) {
    AdsManager::instance->ShowInterstitial();
  }
  if (AudioManager::instance) AudioManager::instance->PlayParked();
  if (aiPathMover) {
    aiPathMover->canMove = false;
    aiPathMover->SetEnabled(false);
  }
  if (auto* haptics = host().Find<HapticsService>()) haptics->Play(HapticPattern::RigidImpact);
  if (collider_) collider_->SetEnabled(false);
  state = State::parked;
  play_stats::NoteParked(host().preferences(), GameManager::Area());
  RotateWheels(false, 0);
  const float duration = host().random().Range(kParkedSecondsMin, kParkedSecondsMax);
  if (carCanvas) carCanvas->ShowParkedProgress(duration, [this] { Exit(); });
}

void CarController::Exit() {
  state = State::completed;
  if (parkedPlace) parkedPlace->SetAvailable(true);
  Pay();
  if (carCanvas) carCanvas->ResetUI();

  StartSequence("BackOut", BackOutWhenClear());
  RotateWheels(true, -1);
}

Sequence CarController::ClaimBehind(float distance) {
  auto* footprint = gameObject().GetComponent<Footprint>();
  if (!footprint) co_return;
  const glm::vec3 p = gameObject().position();
  const GroundPose start{{p.x, p.z}, HeadingOf(gameObject())};
  // The ground the move sweeps is claimed, so no car drives in to wait there; one passing or
  // already in it has the right of way, and the move starts once it is clear.
  footprint->ClearClaim();
  for (float d = kClaimStep; d < distance + kClaimStep; d += kClaimStep) {
    const GroundPose at = BackUp(start, std::min(d, distance), 1, 0);
    GroundRect rect = footprint->At(at.position, at.heading);
    rect.half += glm::vec2(kBackOutMargin);
    footprint->AddClaim(rect);
  }
  // Without the margin: a car that stopped at the claim's edge is out of the way.
  swept_.assign(footprint->claim().begin(), footprint->claim().end());
  for (GroundRect& r : swept_) r.half -= glm::vec2(kBackOutMargin);
  while (!GroundClear(scene(), swept_, &gameObject())) co_await NextFrame();
}

Sequence CarController::BackOutWhenClear() {
  const bool driveToExit = pathfindToExit && closestExit;
  GameObject& self = gameObject();
  const glm::vec3 p = self.position();
  const GroundPose start{{p.x, p.z}, HeadingOf(self)};
  if (driveToExit && aiPathMover && self.GetComponent<Footprint>()) {
    // Straight back out of the stall in the set time, then on round to the exit: the mover
    // plans the whole drive, holds the ground it needs and starts once it has it.
    std::vector<RoutePoint>& backing = backing_;
    backing.clear();
    for (float d = 0; d < kBackOutToExit + kClaimStep * 0.5f; d += kClaimStep) {
      const float at = std::min(d, kBackOutToExit);
      backing.push_back({start.position - glm::vec2(std::sin(glm::radians(start.heading)), std::cos(glm::radians(start.heading))) * at,
                         start.heading, at, true});
    }
    aiPathMover->SetLeadIn(backing, kBackOutToExit / 10.0f);
    aiPathMover->standsAtEnd = false;
    if (destinationSetter) destinationSetter->target = closestExit;
    aiPathMover->alignRun = 0;
    aiPathMover->maxSpeed = kExitSpeed;
    aiPathMover->canMove = true;
    aiPathMover->SetEnabled(true);
    co_return;
  }
  // Without an exit to drive to, the car backs all the way away instead of standing for ever.
  const float distance = driveToExit ? kBackOutToExit : kBackOutAway;
  co_await ClaimBehind(distance);
  BackOut(start, distance, [this, driveToExit] {
    if (auto* footprint = gameObject().GetComponent<Footprint>()) footprint->ClearClaim();
    if (!driveToExit) {
      gameObject().SetActive(false);
      return;
    }
    if (destinationSetter) destinationSetter->target = closestExit;
    if (aiPathMover) {
      aiPathMover->alignRun = 0;
      aiPathMover->maxSpeed = kExitSpeed;
      aiPathMover->canMove = true;
      aiPathMover->SetEnabled(true);
    }
  });
}

// Backs `distance` units straight in distance / 10 s.
void CarController::BackOut(const GroundPose& start, float distance, std::function<void()> done) {
  GameObject& self = gameObject();
  // Kept on the controller: a capture of only `this` needs no room of its own.
  back_out_ = {start, self.position().y};
  host()
      .tweens()
      .Custom(self, this, 0, distance, distance / 10.0f,
              [this](float backed) {
                const GroundPose at = BackUp(back_out_.start, backed, 1, 0);
                gameObject().SetPosition({at.position.x, back_out_.y, at.position.y});
              })
      .SetEase(Ease::InSine)
      .OnComplete(std::move(done));
}

void CarController::Pay() {
  // What a payment notes (the lot's rate, the stats, the experience) is one write of the save:
  // one commit, not one for each, and a crash keeps all of it or none.
  host().preferences().WriteAtomically([this] { PayNow(); });
}

void CarController::PayNow() {
  const glm::vec3 where = gameObject().position();
  if (MoneyGenerator::instance) {
    MoneyGenerator::instance->GenerateMoney(where, currentParkPrice, vipClaimed);
  } else if (GameManager::instance) {
    // No pick-up to fly, but the payment is not lost for it.
    log::Error("car \"{}\" pays {} with no money generator in the scene; credited at once", gameObject().name(),
               currentParkPrice);
    GameManager::instance->SetMoney(GameManager::instance->Money() + currentParkPrice);
  }
  if (GameManager::instance) {
    GameManager::instance->AddExperience(1);
  } else {
    GameManager::SetExperience(GameManager::Experience() + 1);
  }
}

void CarController::Leave() {
  state = State::completed;
  play_stats::NoteLost(host().preferences(), GameManager::Area());
  leaving_ = true;
  if (carCanvas) carCanvas->ResetUI();
  // A car that gives up is nobody's selection any more, also when it comes back from the pool.
  if (highlight) highlight->SetActive(false);
  RotateWheels(true, -1);
  StartSequence("Leave", LeaveWhenClear());
}

Sequence CarController::LeaveWhenClear() {
  co_await ClaimBehind(kLeaveDistance);
  host()
      .tweens()
      .Move(gameObject(), glm::vec3(0, 0, -kLeaveDistance), kLeaveSeconds)
      .SetRelative()
      .SetEase(Ease::InSine)
      .OnComplete([this] {
        if (auto* footprint = gameObject().GetComponent<Footprint>()) footprint->ClearClaim();
        if (standingPoint) standingPoint->SetIsAvailable(true);
        if (CarPool::instance) {
          CarPool::instance->RemoveCar(this);
        } else {
          gameObject().SetActive(false);
        }
      });
}

// Until the purchase step of the tutorial is done every car costs the flat price, boost or not.
void CarController::OnBoostStarted() {
  if (state > State::idle || !Tutorial::IsPurchaseTutorialCompleted()) return;
  bonus = BoostBonus(currentParkPrice);
  currentParkPrice += bonus;
  ShowPrice();
}

void CarController::OnBoostEnded() {
  if (state > State::idle || !Tutorial::IsPurchaseTutorialCompleted()) return;
  currentParkPrice -= bonus;
  ShowPrice();
}

void CarController::AnimateOrder() {
  if (carCanvas) carCanvas->AnimateOrder();
}
void CarController::AnimateDisabled() {
  if (carCanvas) carCanvas->AnimateDisabled();
}
void CarController::AnimateElectric() {
  if (carCanvas) carCanvas->AnimateElectric();
}
void CarController::AnimateGas() {
  if (carCanvas) carCanvas->AnimateGas();
}

void CarController::RotateWheels(bool rotate, int direction) {
  TweenEngine& tweens = host().tweens();
  for (GameObject* wheel : {frontLeft, frontRight, rearLeft, rearRight}) {
    if (!wheel) continue;
    if (!rotate) {
      tweens.Kill(wheel);
      continue;
    }
    tweens.LocalSpin(*wheel, glm::vec3(1, 0, 0), -kWheelTurnDegrees * static_cast<float>(direction), kWheelTurnSeconds)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
  }
}

}  // namespace parklot
