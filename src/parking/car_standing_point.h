#pragma once
// An entrance bay: where a new car rolls in and waits to be sent to a place. A bay is bought
// once, with money or for a rewarded advert, and its purchase is stored. A bought bay
// announces every time it becomes free, which is what keeps cars coming.
//
// The tap area's collider sits on the bay's own object, so the bay itself takes the tap.

#include "economy/purchase.h"
#include "platform/notification.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <memory>
#include <string>
#include <vector>

namespace parklot {

class CarStandingPoint : public Component {
 public:
  static inline Notification<CarStandingPoint&> OnBecomeAvailable;

  static constexpr float kStandGrowSeconds = 0.3f;

  GameObject* priceArea = nullptr;
  BoxCollider* priceTapArea = nullptr;
  GameObject* freeRwArea = nullptr;
  Button* freeRwButton = nullptr;
  GameObject* standArea = nullptr;
  Label* txtPrice = nullptr;
  float price = 0;
  std::vector<GameObject*> chainedSlots;
  bool hideOnAwake = true;
  bool full = false;
  int lineId = 0;

  // A price of 0 counts as bought whatever is stored. The flag is shared by every bay with
  // the same lineId, in every area.
  bool Purchased() const;
  void SetPurchased(bool purchased);

  bool IsAvailable() const { return !full; }
  // Making the bay available announces it, every time, even when it already was.
  void SetIsAvailable(bool available);

  // The free-unlock button's click: a rewarded advert buys the bay.
  void UnlockRW();

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnTapped() override;

 private:
  const std::string& PurchasedKey() const;
  void ShowPrice();
  void SetLocked();
  void SetUnlocked();
  // Saves every step of the unlock as one batch; UnlockSteps are the steps.
  void Unlock();
  void UnlockSteps();

  // An advert may answer after this is gone; its answer checks this token first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  purchase::KeptKey purchased_key_;
  purchase::KeptFlag purchased_;
};

}  // namespace parklot
