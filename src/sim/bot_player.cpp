/*
 * Plays the game through taps alone, the way a person would. Act looks at the scene at intervals
 * and puts at most one tap into the frame's input; Observe, run once the game has taken that
 * frame, reads from the scene what the tap achieved. The two are joined by pending_, which TapAt
 * fills and Observe empties, so Observe has to run before the next tap replaces it. Purchases by
 * money are judged at once, but a free unlock is paid for by an advert, so it is remembered in a
 * list and looked up again on later looks. All chance comes from the bot's own seeded source.
 */
#include "sim/bot_player.h"

#include "economy/income_boost_button.h"
#include "economy/income_boost_panel.h"
#include "economy/unlockable_next_area.h"
#include "economy/unlockable_slot.h"
#include "parking/car_controller.h"
#include "parking/car_standing_point.h"
#include "parking/game_controller.h"
#include "parking/parking_place.h"
#include "platform/render.h"
#include "platform/services/local_ad_layer.h"
#include "platform/ui.h"
#include "presentation/away_card.h"
#include "presentation/car_canvas.h"
#include "presentation/ui_controller.h"
#include "sim/screen_aim.h"
#include "state/game_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

namespace parklot {
namespace {

// Points of each thing that a finger aims at, in the thing's own space: its middle first,
// then towards its ends, for when something lies over the middle.
std::optional<glm::vec2> AimAtCar(Host& host, const CarController& car) {
  return AimAtObject(host, car.gameObject(), {{0, 1, 0}, {0, 0.8f, 1.2f}, {0, 0.8f, -1.2f}});
}

std::optional<glm::vec2> AimAtPlace(Host& host, const ParkingPlace& place) {
  return AimAtObject(host, place.gameObject(),
                     {{0, 0.1f, 0}, {0, 0.1f, 1.5f}, {0, 0.1f, -1.5f}, {0.8f, 0.1f, 0}, {-0.8f, 0.1f, 0}});
}

std::optional<glm::vec2> AimAtPad(Host& host, const GameObject& pad) {
  return AimAtObject(host, pad,
                     {{0, 0.3f, 0}, {0, 0.3f, 1.6f}, {0, 0.3f, -1.6f}, {0.9f, 0.3f, 0}, {-0.9f, 0.3f, 0}});
}

std::optional<glm::vec2> AimAtGate(Host& host, const GameObject& gate) {
  return AimAtObject(host, gate, {{0, 0.2f, -2}, {0, 1.2f, -1}, {1.5f, 1.2f, -1}, {-1.5f, 1.2f, -1}});
}

// A thing without a tap area counts as not for sale, so it is skipped instead of dereferenced.
bool PriceSignShown(const BoxCollider* tapArea) { return tapArea && tapArea->isActiveAndEnabled(); }

// The cast gives null for an ad layer of any other kind, so callers must check the result before
// using it.
LocalAdLayer* AdvertCards(Host& host) { return dynamic_cast<LocalAdLayer*>(host.Find<AdLayer>()); }

bool ScreenCovered() {
  const UIController* hud = UIController::instance;
  // Any alpha above zero counts, so the bot holds back until a fade has gone completely.
  return hud && hud->transition && hud->transition->alpha > 0;
}

// The looks below walk the scene's lists in place rather than copy them: a look only reads
// the lot, and its tap reaches the game in the frame after it.
std::vector<ParkingPlace*> FreePlaces(const Scene& scene) {
  std::vector<ParkingPlace*> free;
  for (ParkingPlace* place : scene.Each<ParkingPlace>(false)) {
    if (place->IsAvailable) free.push_back(place);
  }
  return free;
}

}  // namespace

// The match is exact, case included; every other text gives nullopt, which leaves the caller to
// report it.
std::optional<AdvertHabit> AdvertHabitNamed(std::string_view name) {
  if (name == "never") return AdvertHabit::never;
  if (name == "offered") return AdvertHabit::offered;
  if (name == "always") return AdvertHabit::always;
  return std::nullopt;
}

// Reads "low:high", such as "0.3:0.8". The settings are written only after both ends have passed,
// so a refused text leaves them as they were. "1:1" is accepted as a fixed delay, "2:1" and "-1:2"
// are refused, and so is "1:2:3", because its second part "2:3" is not read to its end.
bool ReadReaction(std::string_view text, BotSettings& settings) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  auto read = [](std::string_view part, float& value) {
    // from_chars for floats accepts no leading '+' and no spaces, which is what we want here.
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars also accepts "inf" and "nan". A NaN would slip through the range checks below,
    // since every comparison with it is false, so finiteness is tested here.
    return error == std::errc() && end == part.data() + part.size() && !part.empty() && std::isfinite(value);
  };
  float low = 0;
  float high = 0;
  if (!read(text.substr(0, colon), low) || !read(text.substr(colon + 1), high)) return false;
  if (low < 0 || high < low) return false;
  settings.reactionMin = low;
  settings.reactionMax = high;
  return true;
}

// The first need that applies decides alone: a disabled person's car that also needs gas suits any
// place for the disabled, and its order is not looked at. Without a need or a shown order every
// place suits. In an order, Side::none and row -1 match anything, so side none with row 2 suits
// places with placeId 2 on either side.
bool PlaceSuits(const CarController& car, const ParkingPlace& place) {
  if (car.disabledPerson) return place.ForDisabled;
  if (car.needGas) return place.ForGas;
  if (car.electricVehicle) return place.ForElectric;
  if (!car.showOrder) return true;
  const bool side = car.sideOrder == Side::none || car.sideOrder == place.side;
  const bool row = car.rowOrder == -1 || car.rowOrder == place.placeId;
  return side && row;
}

BotPlayer::BotPlayer(std::uint64_t seed, BotSettings settings)
    // The player's whims are not the game's: a source of its own, apart from the host's.
    : settings_(settings), random_(seed ^ 0xB07B07B07B07ULL) {}

// Looks are timed by real time, because game time stands still while an advert freezes the game
// and the next look would never fall due. Calls between looks return an empty input. With a
// reaction of 0.3 to 0.8, a look at 10.0 that acts is followed by one between 10.3 and 10.8; a
// look that finds nothing to do waits glanceSeconds instead.
FrameInput BotPlayer::Act(Host& host) {
  FrameInput input;
  const double now = host.time().realTime;
  if (now < nextLook_) return input;
  TakeFreeUnlocksBought(host);

  // Closing or sitting through an advert counts as the whole action of this look, so nothing in
  // the lot is tapped in the same frame.
  bool acted = CloseAdvert(host);
  const LocalAdLayer* cards = AdvertCards(host);
  const bool blocked = (cards && cards->shown()) || ScreenCovered();
  if (!acted && !blocked) {
    const bool takesAll = settings_.adverts == AdvertHabit::always;
    const bool takesOffers = settings_.adverts != AdvertHabit::never;
    // The order is the priority, and the first step that returns true ends the look, which keeps
    // it to one tap. Pop-ups come first because they cover the lot, and a car already selected is
    // sent before another is picked. Reordering also changes which steps draw from random_, and so
    // the whole run for a given seed.
    acted = ClosePopUp(host, input) || CollectAway(host, input) || SendSelectedCar(host, input) || (takesAll && TakeFreeUnlock(host, input)) ||
            Buy(host, input) || (takesAll && TakeBoost(host, input)) || (takesOffers && ClaimVip(host, input)) ||
            SelectCar(host, input);
    BotNote look;
    look.kind = BotNote::Kind::look;
    look.busy = acted;
    Note(host, look);
  }
  nextLook_ = now + (acted ? random_.Range(settings_.reactionMin, settings_.reactionMax) : settings_.glanceSeconds);
  return input;
}

// True means the bot is occupied with the advert, not that it was closed. An advert that may not
// be closed yet gives false, and Act then holds its taps back because the card is still shown.
bool BotPlayer::CloseAdvert(Host& host) {
  LocalAdLayer* cards = AdvertCards(host);
  if (!cards || !cards->shown() || !cards->shown()->mayClose) return false;
  // A rewarded advert closed early pays nothing: one the bot asked for is sat through.
  if (wantsReward_ && cards->shown()->kind == AdKind::Rewarded && cards->shown()->secondsLeft > 0) return true;
  // wantsReward_ is dropped only when the card really closes; after a refused close the next look
  // tries again with the same intent.
  if (cards->Close()) {
    ++counts_.advertsClosed;
    wantsReward_ = false;
  }
  return true;
}

// The time is stamped here in game time, whatever the caller had set.
void BotPlayer::Note(Host& host, BotNote note) {
  if (!keepNotes_) return;
  note.time = host.time().gameTime;
  notes_.push_back(std::move(note));
}

std::vector<BotNote> BotPlayer::TakeNotes() { return std::exchange(notes_, {}); }

// The unlock arrives after the advert, long after Observe has judged the tap, so each look asks
// the remembered slots and bays whether they are purchased by now. Their notes carry no price,
// unlike those of purchases made with money.
void BotPlayer::TakeFreeUnlocksBought(Host& host) {
  if (freeSlotsAsked_.empty() && freeBaysAsked_.empty()) return;
  // The lists hold plain pointers into the scene they were asked in, so after a change of scene
  // they are emptied before anything is dereferenced.
  if (host.scene().buildIndex() != freeAskedScene_) {
    freeSlotsAsked_.clear();
    freeBaysAsked_.clear();
    return;
  }
  auto bought = [&](auto& asked, const char* what, auto id) {
    // erase already yields the next element, so the iterator is advanced by hand only past things
    // still waiting.
    for (auto it = asked.begin(); it != asked.end();) {
      if (!(*it)->Purchased()) {
        ++it;
        continue;
      }
      BotNote note;
      note.kind = BotNote::Kind::purchase;
      note.what = what;
      note.id = id(**it);
      Note(host, note);
      ++counts_.purchases;
      it = asked.erase(it);
    }
  };
  bought(freeSlotsAsked_, "slot", [](const UnlockableSlot& slot) { return slot.id; });
  bought(freeBaysAsked_, "bay", [](const CarStandingPoint& bay) { return bay.lineId; });
}

// Returns true for as long as the panel exists, tap or no tap, so that Act tries nothing behind
// it.
bool BotPlayer::ClosePopUp(Host& host, FrameInput& input) {
  IncomeBoostPanel* panel = host.scene().FindFirst<IncomeBoostPanel>();
  // Cleared once the panel is gone, so each pop-up gets one boostOffer note however many looks it
  // stays open.
  popUpOpen_ = popUpOpen_ && panel;
  if (!panel) return false;
  const bool take = settings_.adverts != AdvertHabit::never;
  if (!popUpOpen_) {
    popUpOpen_ = true;
    BotNote offer;
    offer.kind = BotNote::Kind::boostOffer;
    offer.what = take ? "taken" : "declined";
    Note(host, offer);
  }
  if (take && panel->btnActivate) {
    Pending pending;
    pending.aim = Aim::Boost;
    // The result is not needed: if the button cannot be reached now, the panel is still there on
    // the next look and is tried again.
    if (panel->btnActivate->CanBeClicked()) TapButton(host, input, panel->btnActivate, pending);
    return true;
  }
  // LATER grows in a few seconds after the pop-up; until then there is nothing to tap, and
  // the backdrop keeps every tap from the lot behind it.
  const Button* later = panel->btnLater;
  if (!later || later->gameObject().localScale().x < 0.99f || !later->CanBeClicked()) return true;
  const auto screen = AimAtButton(host, *later);
  if (!screen) return true;
  Pending pending;
  pending.aim = Aim::PopUp;
  pending.popUp = &panel->gameObject();
  TapAt(host, input, *screen, pending);
  return true;
}

bool BotPlayer::CollectAway(Host& host, FrameInput& input) {
  AwayCard* card = host.scene().FindFirst<AwayCard>();
  if (!card) return false;
  // The backdrop keeps every tap from the lot until the card is gone.
  if (!card->btnCollect || !card->btnCollect->CanBeClicked()) return true;
  const auto screen = AimAtButton(host, *card->btnCollect);
  if (!screen) return true;
  Pending pending;
  pending.aim = Aim::AwayCard;
  pending.popUp = &card->gameObject();
  TapAt(host, input, *screen, pending);
  return true;
}

// Forgets the unjudged tap, whose pointers may belong to objects that no longer exist, and makes
// the next Act look at once.
void BotPlayer::Reopened() {
  pending_.reset();
  nextLook_ = 0;
}

// Sends the selected car to a free place that suits it or, by mistakeRate, to one that does not.
// False lets Act go on to SelectCar, so a selected car with nowhere to go does not hold up the
// others.
bool BotPlayer::SendSelectedCar(Host& host, FrameInput& input) {
  const GameController* dispatcher = host.scene().FindFirst<GameController>();
  CarController* car = dispatcher ? dispatcher->selectedCar : nullptr;
  if (!car || car->state != CarController::State::idle || !car->gameObject().activeInHierarchy()) return false;

  std::vector<ParkingPlace*> right;
  std::vector<ParkingPlace*> wrong;
  for (ParkingPlace* place : FreePlaces(host.scene())) (PlaceSuits(*car, *place) ? right : wrong).push_back(place);
  const bool onlyWrong = settings_.mistakeRate >= 1;
  // A draw is made only when a wrong place is free and the rate is below 1. At a rate of 0.1, a
  // draw of 0.05 is a mistake and 0.4 is not. From 1 upwards the bot plays wrong places only, and
  // leaves the car standing when there is none.
  const bool mistake = !wrong.empty() && (onlyWrong || random_.Value() < settings_.mistakeRate);
  if (onlyWrong && !mistake) return false;
  const std::vector<ParkingPlace*>& choice = mistake ? wrong : right;
  if (choice.empty()) return false;

  // Any of them will do; tried from a random one on, in case something lies over it.
  const std::size_t first = static_cast<std::size_t>(random_.Range(0, static_cast<int>(choice.size())));
  // The index wraps round, so each place is tried once: with four places and first at 3, the order
  // is 3, 0, 1, 2.
  for (std::size_t i = 0; i < choice.size(); ++i) {
    const ParkingPlace& place = *choice[(first + i) % choice.size()];
    if (const auto screen = AimAtPlace(host, place)) {
      Pending pending;
      pending.aim = Aim::Place;
      pending.car = car;
      pending.meantWrong = mistake;
      TapAt(host, input, *screen, pending);
      return true;
    }
  }
  return false;
}

// Gathers everything on offer that the money covers, then taps the cheapest one a finger can
// reach.
bool BotPlayer::Buy(Host& host, FrameInput& input) {
  if (!GameManager::instance) return false;
  const float money = GameManager::instance->Money();
  struct Offer {
    float price;
    Pending pending;
    GameObject* object;
  };
  std::vector<Offer> offers;
  const Scene& scene = host.scene();
  for (UnlockableSlot* slot : scene.Each<UnlockableSlot>(false)) {
    if (slot->Purchased() || !PriceSignShown(slot->priceTapArea) || slot->GetPrice() > money) continue;
    Pending pending;
    pending.aim = Aim::Slot;
    pending.slot = slot;
    pending.id = slot->id;
    pending.price = slot->GetPrice();
    offers.push_back({slot->GetPrice(), pending, &slot->gameObject()});
  }
  for (CarStandingPoint* bay : scene.Each<CarStandingPoint>(false)) {
    if (bay->Purchased() || !PriceSignShown(bay->priceTapArea) || bay->price > money) continue;
    Pending pending;
    pending.aim = Aim::Bay;
    pending.bay = bay;
    pending.id = bay->lineId;
    pending.price = bay->price;
    offers.push_back({bay->price, pending, &bay->gameObject()});
  }
  for (UnlockableNextArea* gate : scene.Each<UnlockableNextArea>(false)) {
    if (gate->price > money) continue;
    Pending pending;
    pending.aim = Aim::Gate;
    // A gate is judged by the level rising, so the level before the tap is kept for Observe to
    // compare with.
    pending.playedLevel = GameManager::PlayedLevel();
    pending.id = GameManager::Area() + 1;
    pending.price = gate->price;
    offers.push_back({gate->price, pending, &gate->gameObject()});
  }
  // Stable, so equal prices keep the order of gathering: slots, then bays, then gates. A slot and
  // a bay at 50 with a gate at 20 are tried as gate, slot, bay.
  std::stable_sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.price < b.price; });

  for (const Offer& offer : offers) {
    const auto screen = offer.pending.aim == Aim::Gate ? AimAtGate(host, *offer.object) : AimAtPad(host, *offer.object);
    // Something covered or off the screen gives way to the next dearer offer instead of ending the
    // attempt.
    if (!screen) continue;
    TapAt(host, input, *screen, offer.pending);
    return true;
  }
  return false;
}

// True only when a tap was really placed, which lets callers looping over candidates move on to
// the next one.
bool BotPlayer::TapButton(Host& host, FrameInput& input, const Button* button, Pending pending) {
  if (!button || !button->CanBeClicked()) return false;
  const auto screen = AimAtButton(host, *button);
  if (!screen) return false;
  TapAt(host, input, *screen, pending);
  return true;
}

// VIP cars are reached only here, through the button on their overlay, as SelectCar passes them
// over.
bool BotPlayer::ClaimVip(Host& host, FrameInput& input) {
  for (CarController* car : host.scene().Each<CarController>(false)) {
    if (car->state != CarController::State::idle || !car->isVip || !car->carCanvas) continue;
    const Button* take = car->carCanvas->vipButton;
    if (!take || !take->gameObject().activeInHierarchy()) continue;
    Pending pending;
    pending.aim = Aim::Vip;
    pending.car = car;
    if (TapButton(host, input, take, pending)) return true;
  }
  return false;
}

bool BotPlayer::TakeFreeUnlock(Host& host, FrameInput& input) {
  // Slots and bays offer their free unlock the same way, under their price sign.
  auto offered = [](const auto& thing) {
    return !thing.Purchased() && PriceSignShown(thing.priceTapArea) && thing.freeRwArea &&
           thing.freeRwArea->activeInHierarchy();
  };
  const Scene& scene = host.scene();
  for (UnlockableSlot* slot : scene.Each<UnlockableSlot>(false)) {
    Pending pending;
    pending.aim = Aim::FreeSlot;
    // Only the pointer of the matching kind is set; Observe tells by it which list of asked
    // unlocks the thing belongs in.
    pending.slot = slot;
    if (offered(*slot) && TapButton(host, input, slot->freeRwButton, pending)) return true;
  }
  for (CarStandingPoint* bay : scene.Each<CarStandingPoint>(false)) {
    Pending pending;
    pending.aim = Aim::FreeBay;
    pending.bay = bay;
    if (offered(*bay) && TapButton(host, input, bay->freeRwButton, pending)) return true;
  }
  return false;
}

bool BotPlayer::TakeBoost(Host& host, FrameInput& input) {
  if (GameManager::IncomeBoostActive()) return false;
  const IncomeBoostButton* boost = host.scene().FindFirst<IncomeBoostButton>();
  if (!boost || !boost->btn || !boost->btn->gameObject().activeInHierarchy()) return false;
  Pending pending;
  pending.aim = Aim::Boost;
  return TapButton(host, input, boost->btn, pending);
}

bool BotPlayer::SelectCar(Host& host, FrameInput& input) {
  const Scene& scene = host.scene();
  const GameController* dispatcher = scene.FindFirst<GameController>();
  if (!dispatcher) return false;
  const std::vector<ParkingPlace*> free = FreePlaces(scene);
  // Normally a car is worth picking if some free place suits it. With onlyWrong the test below
  // turns round, and a free place that does not suit it is needed, matching what SendSelectedCar
  // will then look for.
  const bool onlyWrong = settings_.mistakeRate >= 1;
  for (CarController* car : scene.Each<CarController>(false)) {
    if (car->state != CarController::State::idle || car->isVip || car == dispatcher->selectedCar) continue;
    // A car is worth picking when there is somewhere to send it.
    const bool worth = std::any_of(free.begin(), free.end(),
                                   [&](const ParkingPlace* place) { return PlaceSuits(*car, *place) != onlyWrong; });
    if (!worth) continue;
    if (const auto screen = AimAtCar(host, *car)) {
      Pending pending;
      pending.aim = Aim::Car;
      pending.car = car;
      TapAt(host, input, *screen, pending);
      return true;
    }
  }
  return false;
}

// Every tap goes through here, so taps and wrong taps are counted when made, whether or not they
// achieve anything. The scene's index is stamped on the pending tap so that Observe can tell
// whether its pointers still hold.
void BotPlayer::TapAt(Host& host, FrameInput& input, glm::vec2 screen, Pending pending) {
  input.taps.push_back({screen, nullptr});
  ++counts_.taps;
  if (pending.meantWrong) ++counts_.wrongTaps;
  pending.scene = host.scene().buildIndex();
  pending_ = pending;
}

void BotPlayer::Observe(Host& host) {
  if (!pending_) return;
  const Pending pending = *pending_;
  // Emptied before any early return, so a tap is judged at most once. One whose scene has changed
  // counts as neither a hit nor a miss.
  pending_.reset();
  // A scene that changed in the frame took the tapped thing with it.
  if (host.scene().buildIndex() != pending.scene) return;

  bool hit = false;
  switch (pending.aim) {
    case Aim::Car: {
      const GameController* dispatcher = host.scene().FindFirst<GameController>();
      hit = dispatcher && dispatcher->selectedCar == pending.car;
      if (hit) ++counts_.carsSelected;
      break;
    }
    case Aim::Place: {
      // A car that moves off was accepted. A right place taken adds to carsSent, a wrong one taken
      // to carsSent and acceptedWrong, a right one refused to refusedRight, and a wrong one
      // refused to none of them.
      const bool sent = pending.car->state == CarController::State::moving;
      if (sent) ++counts_.carsSent;
      if (sent && pending.meantWrong) ++counts_.acceptedWrong;
      if (!sent && !pending.meantWrong) ++counts_.refusedRight;
      // A refusal of a wrong place is what the tap was for.
      hit = true;
      break;
    }
    case Aim::Slot: hit = pending.slot->Purchased(); break;
    case Aim::Bay: hit = pending.bay->Purchased(); break;
    case Aim::Gate: hit = GameManager::PlayedLevel() > pending.playedLevel; break;
    case Aim::PopUp:
      hit = !pending.popUp->activeSelf();
      if (hit) ++counts_.popUpsClosed;
      break;
    case Aim::AwayCard:
      hit = !pending.popUp->activeSelf();
      if (hit) ++counts_.awayCollected;
      break;
    case Aim::Vip:
    case Aim::FreeSlot:
    case Aim::FreeBay:
    case Aim::Boost: {
      // The tap asked for an advert; whether one came is the ad layer's say.
      const LocalAdLayer* cards = AdvertCards(host);
      hit = cards && cards->shown() && cards->shown()->kind == AdKind::Rewarded;
      if (!hit) break;
      wantsReward_ = true;
      ++counts_.advertsAsked;
      // Indexed by the distance from Aim::Vip, so the enumerators from Vip to Boost must stay
      // consecutive and in this order; FreeBay, two after Vip, picks the second "free unlock".
      static constexpr const char* kWhat[] = {"vip", "free unlock", "free unlock", "boost"};
      BotNote asked;
      asked.kind = BotNote::Kind::advert;
      asked.what = kWhat[static_cast<int>(pending.aim) - static_cast<int>(Aim::Vip)];
      Note(host, asked);
      if (pending.aim == Aim::FreeSlot || pending.aim == Aim::FreeBay) {
        // One scene index serves both lists, which works because TakeFreeUnlocksBought empties
        // both together when the scene changes.
        freeAskedScene_ = pending.scene;
        if (pending.slot) freeSlotsAsked_.push_back(pending.slot);
        if (pending.bay) freeBaysAsked_.push_back(pending.bay);
      }
      break;
    }
  }
  const bool bought = pending.aim == Aim::Slot || pending.aim == Aim::Bay || pending.aim == Aim::Gate;
  if (hit && bought) {
    ++counts_.purchases;
    // Here too the table follows the enumerators, counted from Aim::Slot: Gate is two on and gives
    // "gate".
    static constexpr const char* kWhat[] = {"slot", "bay", "gate"};
    BotNote note;
    note.kind = BotNote::Kind::purchase;
    note.what = kWhat[static_cast<int>(pending.aim) - static_cast<int>(Aim::Slot)];
    note.id = pending.id;
    note.price = pending.price;
    Note(host, note);
  }
  if (!hit) ++counts_.missedTaps;
}

}  // namespace parklot
