#pragma once
// One car of the lot, from the moment the dispatcher takes it from the pool until it has
// driven off and is back there: its demands and price, the wait at its entrance bay, the
// drive to its place, the parking time, the payment and the departure.
//
// The pool tells a car in use from a free one by its object's active flag alone, and reuses
// cars for the whole scene: Reset and Initialize re-arm a car completely, nothing is rebuilt.

#include "parking/side.h"
#include "platform/drive_route.h"
#include "platform/notification.h"
#include "platform/footprint.h"
#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/services/audio.h"
#include "platform/turning_path.h"

#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <vector>

namespace parklot {

class AudioSource;
class BoxCollider;
class CarCanvas;
class CarStandingPoint;
class ParkingPlace;
class PathDestination;
class PathMover;
class RandomizeMaterial;

class CarController : public Component {
 public:
  // Ordered: `state <= State::idle` means not yet sent anywhere.
  enum class State { instantiated = 0, idle = 1, moving = 2, parked = 3, completed = 4 };

  static constexpr float kHornDelayMin = 3;
  static constexpr float kHornDelayMax = 5;
  static constexpr float kWaitingSeconds = 10;
  static constexpr float kVipWaitingSeconds = 5;
  static constexpr float kParkedSecondsMin = 18;
  static constexpr float kParkedSecondsMax = 27;
  static constexpr float kLightFlashSeconds = 0.1f;
  static constexpr float kExitSpeed = 10;
  static constexpr float kBackOutToExit = 3;
  static constexpr float kBackOutAway = 20;
  static constexpr float kLeaveDistance = 20;
  static constexpr float kLeaveSeconds = 2;
  static constexpr float kWheelTurnDegrees = 270;
  static constexpr float kWheelTurnSeconds = 0.2f;
  static constexpr int kVipPaintChoices = 9;
  // The straight run that ends the drive to a place, nose first: long enough that the car
  // is lined up before its front passes the stall's mouth.
  static constexpr float kParkingRun = 5;
  // Kept clear round the car all along a straight move back before it starts, and in what steps.
  static constexpr float kBackOutMargin = 0.2f;
  static constexpr float kClaimStep = 0.25f;

  // A car became the player's selected car: a tap on an idle ordinary car, or a VIP claim.
  static inline Notification<CarController*> OnSelected;
  // A car has rolled onto its entrance bay and waits.
  static inline Notification<CarController*> OnCarArrived;

  GameObject* highlight = nullptr;
  int LineID = 0;
  // Written only by the car itself.
  State state = State::instantiated;
  GameObject* frontLeft = nullptr;
  GameObject* frontRight = nullptr;
  GameObject* rearLeft = nullptr;
  GameObject* rearRight = nullptr;
  std::vector<GameObject*> carlights;
  CarCanvas* carCanvas = nullptr;
  // Found at creation on the car's own object; plays `hornClip`.
  AudioSource* honk = nullptr;
  SoundClip hornClip;
  PathDestination* destinationSetter = nullptr;
  PathMover* aiPathMover = nullptr;
  CarStandingPoint* standingPoint = nullptr;
  ParkingPlace* parkedPlace = nullptr;
  bool showOrder = false;
  Side sideOrder = Side::none;
  // The demanded place's placeId, or -1 for any row.
  int rowOrder = 0;
  bool disabledPerson = false;
  bool electricVehicle = false;
  bool needGas = false;
  bool isVip = false;
  // The player claimed this car's VIP offer (through an advert): it waits as long as it takes
  // and pays with a bigger reward.
  bool vipClaimed = false;
  // Every paintable part of the car and its descendants, inactive ones included.
  std::vector<RandomizeMaterial*> randomizedMaterials;
  float parkPrice = 50;
  float defaultSpeed = 4;
  float currentParkPrice = 0;
  // The part of currentParkPrice that the income boost added.
  float bonus = 0;
  bool pathfindToExit = false;
  GameObject* closestExit = nullptr;

  // Clears the demands and the bonus; leaves VIP, bay, place, exit and state alone.
  void Reset();
  // Paints the car, readies the mover and the tap area, and prices the car from its demands
  // onto the overlay. Comes after the demands and the bay are written.
  void Initialize();
  // The drive-in has ended: the car waits, and from level 1 on it gives up after a while.
  void SetIdle();
  void PathfindToExit(bool shouldPathfind, GameObject* exit);
  // Drives to parkedPlace; only an idle car moves.
  void Move();
  void SetLineId(int lineId) { LineID = lineId; }
  int GetLineId() const { return LineID; }
  bool IsParked() const { return state == State::parked; }
  // Backing away from its bay after giving up the wait.
  bool IsLeaving() const { return leaving_; }

  // A short punch of the demand's icon, for a place that fails it.
  void AnimateOrder();
  void AnimateDisabled();
  void AnimateElectric();
  void AnimateGas();

  // Direction 1 on the way to the place, -1 when rolling in and backing away. A start adds
  // to spins already running; a stop ends them all where the wheels stand.
  void RotateWheels(bool rotate, int direction);

 protected:
  void OnCreate() override;
  void OnTapped() override;

 private:
  void ShowPrice();
  void ClaimVip(int rPaint);
  void OnBoostStarted();
  void OnBoostEnded();
  void OnMovementCompleted();
  void Park();
  void Exit();
  void Leave();
  void Pay();
  void PayNow();
  void SetLights(bool on);
  Sequence StartCountdown();
  Sequence Honk();
  Sequence MoveAI();
  Sequence BackOutWhenClear();
  Sequence LeaveWhenClear();
  // Claims the ground of a straight move `distance` back from where the car stands and waits
  // until no other car is on it.
  Sequence ClaimBehind(float distance);

  void BackOut(const GroundPose& start, float distance, std::function<void()> done);

  BoxCollider* collider_ = nullptr;
  bool leaving_ = false;
  // The back-out under way, and the ground it waits for: kept so that neither allocates.
  struct BackOutPath {
    GroundPose start;
    float y = 0;
  };
  BackOutPath back_out_;
  std::vector<GroundRect> swept_;
  std::vector<RoutePoint> backing_;  // the lead-in out of a stall, in room kept for the next
};

}  // namespace parklot
