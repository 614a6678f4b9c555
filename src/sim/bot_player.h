#pragma once
// A simple player for the headless simulator. It looks at the lot the way a person looks at
// the screen and acts only through what a person has: taps aimed at the screen and resolved
// by the host's tap resolver, and the close button of an advert card. It never writes to the
// game's state, so whatever it achieves the game's own rules granted.
//
// One action per reaction time, the first that applies:
//   1. an advert covers the screen: close it once its close button shows;
//   2. the income boost pop-up is open: tap LATER once it has grown in; the card of earnings
//      while away is open: tap COLLECT;
//   3. a car is selected: tap a free place that suits what the car asks for, or, at the
//      mistake rate, a free place that does not;
//   4. buy the cheapest slot, bay or gate that the money covers;
//   5. tap a waiting car for which a place is free.
// What it does with adverts is a setting. Left alone (never) it asks for none (no FREE, TAKE or
// boost button), so a VIP car, which is only taken for an advert, is left to drive off. When
// it takes what it is offered it claims VIP cars and says yes to the boost pop-up; always, it
// also takes every free unlock and the boost button. An advert it asked for runs to its end
// before it closes it, as the reward comes only then. Nothing is tapped while the screen is
// covered for a change of area.
//
// It keeps a note of what it did (purchases with their price, adverts asked for, boost offers,
// and every look that found nothing to do) for the pacing report to take.

#include "platform/host.h"
#include "platform/random.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parklot {

class Button;
class CarController;
class CarStandingPoint;
class ParkingPlace;
class UnlockableSlot;

enum class AdvertHabit { never, offered, always };

struct BotSettings {
  // Share of place taps aimed at a free place the selected car does not accept. At 1 the bot
  // taps nothing else: it selects only cars for which such a place is free.
  float mistakeRate = 0.1f;
  // Real seconds between an action and the next look at the screen.
  float reactionMin = 0.3f;
  float reactionMax = 0.9f;
  // Real seconds between looks that found nothing to do.
  float glanceSeconds = 0.25f;
  AdvertHabit adverts = AdvertHabit::never;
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
  int awayCollected = 0;  // cards of earnings while away collected
  int advertsAsked = 0;       // VIP claims, free unlocks and boosts the bot asked an advert for
};

// One thing the bot did or saw, for the pacing report. Times are game seconds.
struct BotNote {
  enum class Kind {
    purchase,     // what: "slot", "bay" or "gate"; id; price (0 for a free unlock)
    advert,       // what: "vip", "free unlock" or "boost": an advert the bot asked for
    boostOffer,   // the boost pop-up came up; what: "taken" or "declined"
    look,         // a look at the screen; busy: whether it found something to do
  };
  Kind kind = Kind::look;
  double time = 0;
  std::string what;
  int id = 0;
  float price = 0;
  bool busy = false;
};

// "never", "offered" or "always"; none for anything else.
std::optional<AdvertHabit> AdvertHabitNamed(std::string_view name);
// "MIN:MAX" in seconds, 0 <= MIN <= MAX, into the settings' reaction times; false (and the
// settings untouched) when the text is not such a pair.
bool ReadReaction(std::string_view text, BotSettings& settings);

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
  // The notes since the last call; the bot keeps none unless asked to.
  void KeepNotes(bool keep) { keepNotes_ = keep; }
  std::vector<BotNote> TakeNotes();

  // The game was closed and opened again on a new host: nothing seen before is there.
  void Reopened();

 private:
  enum class Aim { Car, Place, Slot, Bay, Gate, PopUp, AwayCard, Vip, FreeSlot, FreeBay, Boost };
  struct Pending {
    Aim aim = Aim::Car;
    int scene = -1;
    CarController* car = nullptr;
    UnlockableSlot* slot = nullptr;
    CarStandingPoint* bay = nullptr;
    GameObject* popUp = nullptr;
    int playedLevel = 0;
    bool meantWrong = false;
    float price = 0;
    int id = 0;
  };

  // Each returns whether it found something to do (and put its tap in `input`); the pop-up
  // also while it waits for LATER, since nothing behind it can be touched.
  bool CloseAdvert(Host& host);
  bool ClosePopUp(Host& host, FrameInput& input);
  bool CollectAway(Host& host, FrameInput& input);
  bool SendSelectedCar(Host& host, FrameInput& input);
  bool Buy(Host& host, FrameInput& input);
  bool SelectCar(Host& host, FrameInput& input);
  bool ClaimVip(Host& host, FrameInput& input);
  bool TakeFreeUnlock(Host& host, FrameInput& input);
  bool TakeBoost(Host& host, FrameInput& input);
  bool TapButton(Host& host, FrameInput& input, const Button* button, Pending pending);
  void Note(Host& host, BotNote note);
  void TakeFreeUnlocksBought(Host& host);

  void TapAt(Host& host, FrameInput& input, glm::vec2 screen, Pending pending);

  BotSettings settings_;
  Random random_;
  BotCounts counts_;
  double nextLook_ = 0;
  std::optional<Pending> pending_;
  // Free unlocks asked for and not yet seen bought, noted as purchases once they are.
  std::vector<UnlockableSlot*> freeSlotsAsked_;
  std::vector<CarStandingPoint*> freeBaysAsked_;
  int freeAskedScene_ = -1;
  bool wantsReward_ = false;  // the advert on screen is one the bot asked for
  bool popUpOpen_ = false;
  bool keepNotes_ = false;
  std::vector<BotNote> notes_;
};

}  // namespace parklot
