#pragma once
// A simple player for the headless simulator. It looks at the lot the way a person looks at
// the screen and acts only through what a person has: taps aimed at the screen and resolved
// by the host's tap resolver, and the close button of an advert card. It never writes to the
// game's state, so whatever it achieves the game's own rules granted.
//
// One action per reaction time, the first that applies:
//   1. an advert covers the screen: close it once its close button shows;
//   2. the income boost pop-up is open: tap LATER once it has grown in;
//   3. a car is selected: tap a free place that suits what the car asks for, or, at the
//      mistake rate, a free place that does not;
//   4. buy the cheapest slot, bay or gate that the money covers;
//   5. tap a waiting car for which a place is free.
// It asks for no advert itself (no FREE, TAKE or boost button), so a VIP car, which is only
// taken for an advert, is left to drive off. Nothing is tapped while the screen is covered
// for a change of area.

#include "platform/host.h"
#include "platform/random.h"

#include <cstdint>
#include <optional>

namespace parklot {

class CarController;
class CarStandingPoint;
class ParkingPlace;
class UnlockableSlot;

struct BotSettings {
  // Share of place taps aimed at a free place the selected car does not accept. At 1 the bot
  // taps nothing else: it selects only cars for which such a place is free.
  float mistakeRate = 0.1f;
  // Real seconds between an action and the next look at the screen.
  float reactionMin = 0.3f;
  float reactionMax = 0.9f;
  // Real seconds between looks that found nothing to do.
  float glanceSeconds = 0.25f;
};

struct BotCounts {
  int taps = 0;
  int carsSelected = 0;
  int carsSent = 0;           // place taps after which the car drove off
  int wrongTaps = 0;          // place taps aimed at a place the bot took for wrong
  int refusedRight = 0;       // the game kept the car at a place the bot took for right
  int acceptedWrong = 0;      // the game sent the car to a place the bot took for wrong
  int purchases = 0;          // slots, bays and gates bought
  int missedTaps = 0;         // taps that did not do what they were aimed to do
  int advertsClosed = 0;
  int popUpsClosed = 0;
};

// What the bot reads off a car's overlay and a place's markings: whether the place meets the
// car's first demand (disabled driver, fuel, charger, then side and row).
bool PlaceSuits(const CarController& car, const ParkingPlace& place);

class BotPlayer {
 public:
  BotPlayer(std::uint64_t seed, BotSettings settings);

  // Before the host steps a frame: what the player does in it. Closing an advert happens
  // here at once, as the front end's card does between frames.
  FrameInput Act(Host& host);
  // After the frame: what the tap of the frame did.
  void Observe(Host& host);

  const BotCounts& counts() const { return counts_; }

 private:
  enum class Aim { Car, Place, Slot, Bay, Gate, PopUp };
  struct Pending {
    Aim aim = Aim::Car;
    int scene = -1;
    CarController* car = nullptr;
    UnlockableSlot* slot = nullptr;
    CarStandingPoint* bay = nullptr;
    GameObject* popUp = nullptr;
    int playedLevel = 0;
    bool meantWrong = false;
  };

  // Each returns whether it found something to do (and put its tap in `input`); the pop-up
  // also while it waits for LATER, since nothing behind it can be touched.
  bool CloseAdvert(Host& host);
  bool ClosePopUp(Host& host, FrameInput& input);
  bool SendSelectedCar(Host& host, FrameInput& input);
  bool Buy(Host& host, FrameInput& input);
  bool SelectCar(Host& host, FrameInput& input);

  void TapAt(Host& host, FrameInput& input, glm::vec2 screen, Pending pending);

  BotSettings settings_;
  Random random_;
  BotCounts counts_;
  double nextLook_ = 0;
  std::optional<Pending> pending_;
};

}  // namespace parklot
