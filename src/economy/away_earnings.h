#pragma once
// Earnings while the game is closed. The game writes a "last played" stamp through while it
// runs; at the next start the time since that stamp is paid at a share of the lot's own rate,
// up to a cap. The credit waits in the store, in the same batch that moves the stamp on, until
// the player collects it, so a kill at any moment pays an absence once and never loses it.
//
// The lot's rate is measured, not guessed: the money the present area's cars paid per second
// of play, over the last few minutes more than over the older ones, so that what was bought
// lately (places, bays) and the fees of the cars it brought count as they earn now.

#include "platform/clock.h"
#include "platform/object.h"
#include "platform/preferences.h"

#include <functional>

namespace parklot {

class AwayCard;

struct AwayCredit {
  float money = 0;
  double seconds = 0;  // time away over every absence not collected yet

  bool any() const { return money > 0; }
};

// Absences up to this long are play, not time away.
inline constexpr double kLeastAwaySeconds = 60;

namespace lot_rate {

// Each starts the measurement afresh when `area` is not the area it was measuring.
void NotePayment(Preferences& store, int area, float amount);
void NotePlay(Preferences& store, int area, double gameSeconds);

// Play older than this counts for little more than a third of the rate.
inline constexpr double kMemorySeconds = 300;

// Money per second of the lot as it stands; 0 while `area` has not been measured.
float PerSecond(const Preferences& store, int area);

}  // namespace lot_rate

// What the store holds for the player to collect.
AwayCredit PendingAwayCredit(const Preferences& store);

// Pays the time since the stamp, when it was more than a minute, and moves the stamp to
// `now`, all in one batch. A first start, a clock set back and a stamp from the future pay
// nothing. Returns the whole credit now waiting, earlier uncollected ones included.
AwayCredit SettleAwayTime(Preferences& store, ClockTicks now, int area);

void StampPlayTime(Preferences& store, ClockTicks now);

// Takes the waiting credit out of the store and hands `factor` times it to `pay`, in one
// batch, so that the money and the credit's removal are stored together or not at all.
// Returns the amount paid (0 with nothing waiting, and then `pay` is not called).
float TakeAwayCredit(Preferences& store, float factor, const std::function<void(float)>& pay);

// Keeps the stamp and the lot's measurement written while the area is played, settles the
// absence on the first frame and shows it on the card.
class AwayEarnings : public Component {
 public:
  // Real seconds between two writes of the stamp: a kill loses at most this much of play.
  static constexpr double kStampSeconds = 5;

  AwayCard* card = nullptr;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void WriteThrough();

  int area_ = 0;  // the area played here; the stored one moves on before the scene ends
  double real_ = 0;
  double game_ = 0;
};

}  // namespace parklot
