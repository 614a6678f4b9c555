#pragma once
// A parking slot bought with money, or for free with a rewarded advert. While locked it shows
// its price and keeps its parking place hidden (the dispatcher only considers shown places);
// once bought its parking area grows in and its chain reveals the next purchasable objects.
// The purchase is stored, so a bought slot opens again every time its scene starts.
//
// The tap area's collider sits on the slot's own object, so the slot itself takes the tap.

#include "economy/purchase.h"
#include "platform/notification.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <memory>
#include <string>
#include <vector>

namespace parklot {

class ParkingPlace;

class UnlockableSlot : public Component {
 public:
  // Raised at the end of every unlock, never for a slot that opens already bought.
  static inline Notification<> SlotPurchased;

  static constexpr float kParkAreaGrowSeconds = 0.3f;

  int id = 0;
  GameObject* priceArea = nullptr;
  BoxCollider* priceTapArea = nullptr;
  GameObject* freeRwArea = nullptr;
  Button* freeRwButton = nullptr;
  GameObject* parkArea = nullptr;
  GameObject* disabledImg = nullptr;
  GameObject* electricArea = nullptr;
  GameObject* gasArea = nullptr;
  float price = 0;
  Label* txtPrice = nullptr;
  Label* txtRow = nullptr;
  std::vector<GameObject*> chainedSlots;
  bool hideOnAwake = true;
  int addLevelOnPurchase = 0;
  // Found on the first frame among the slot's descendants, hidden ones included.
  ParkingPlace* parkingPlace = nullptr;

  // A price of 0 counts as bought whatever is stored. The flag is shared by every slot with
  // the same id, in every area.
  bool Purchased() const;
  void SetPurchased(bool purchased);

  float GetPrice() const { return price; }

  // The free-unlock button's click: a rewarded advert buys the slot.
  void UnlockRW();

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnTapped() override;

 private:
  void ShowMarkers();
  void ShowPrice();
  void SetLocked();
  void SetUnlocked();
  // Saves every step of the unlock as one batch; UnlockSteps are the steps.
  void Unlock();
  void UnlockSteps();
  const std::string& PurchasedKey() const;

  // An advert may answer after this is gone; its answer checks this token first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  purchase::KeptKey purchased_key_;
  purchase::KeptFlag purchased_;
};

}  // namespace parklot
