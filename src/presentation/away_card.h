#pragma once
// The card that greets a player coming back: how long they were away and what the lot earned
// meanwhile. "Collect" flies the money to the counter; from the second level on, "x2" pays
// double for a rewarded advert. The credit leaves the store only when its money lands.

#include "economy/away_earnings.h"
#include "platform/object.h"
#include "platform/ui.h"

#include <memory>
#include <string>

namespace parklot {

// "45 s", "3 min 05 s", "2 h 07 min", "2 h", "3 d 4 h": two units at most, the largest first.
std::string FormatAwayTime(double seconds);

class AwayCard : public Component {
 public:
  static constexpr const char* kAdvertSource = "away_earnings";

  Label* txtAway = nullptr;
  Label* txtEarned = nullptr;
  Label* txtTerms = nullptr;  // the share and the cap the credit was paid at
  Button* btnCollect = nullptr;
  Button* btnDouble = nullptr;
  // Where the money's flight starts, on the HUD layer.
  GameObject* moneyFrom = nullptr;

  // Opens the card on `credit`; the double offer only from the second level on.
  void Show(const AwayCredit& credit);
  bool open() const { return gameObject().activeSelf(); }

  void Collect();
  void Double();

 protected:
  void OnDestroyed() override { alive_.reset(); }

 private:
  void Pay(float factor);
  void SetButtonsInteractable(bool interactable);

  bool listening_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace parklot
