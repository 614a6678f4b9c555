#pragma once
// What every purchasable object of the lot shares (entrance bays, parking slots, the gate to
// the next area): the look of its price label, paying with money, and the free unlock
// through a rewarded advert.

#include <glm/vec3.hpp>

#include "platform/preference_values.h"
#include "platform/preferences.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace parklot {

class BoxCollider;
class Button;
class GameObject;
class Label;

namespace purchase {

// The price rounded for display, white while `money` covers it and red otherwise.
void ShowPrice(Label* label, float price, float money);

// The current area's money, or 0 without a progress store.
float CurrentMoney();

// Takes the price from Money when the price is at most Money; returns whether it was paid.
bool PayWithMoney(float price);

// Runs the stored steps of one purchase (the payment, what it buys, the counters it moves) as
// one batch of the save, so that a crash part way through never keeps the payment and loses
// what it bought. Listeners still hear every step as it happens.
void AsOnePurchase(const std::function<void()>& steps);

// A tap on the object pays only through the price sign's tap area, and only while it is on.
bool PayByTap(const BoxCollider* priceTapArea, float price);

// A save key spelled out from an id once and kept while the id stays the same: the goal bar
// asks every slot and bay for its "purchased" key several times a second.
class KeptKey {
 public:
  using Spell = std::string (*)(int);
  const std::string& For(int id, Spell spell) const {
    if (id_ != id || key_.empty()) {
      key_ = spell(id);
      id_ = id;
    }
    return key_;
  }

 private:
  mutable std::string key_;
  mutable int id_ = 0;
};

// A stored "bought" flag read once for each change of the stores, not on every ask: the goal
// bar and the bot ask each slot and bay every frame, and each read is a keyed lookup.
class KeptFlag {
 public:
  bool Read(const Preferences& store, int id, const std::string& key) const {
    const std::uint64_t revision = PreferenceValues::Revision();
    if (revision != revision_ || &store != store_ || id != id_) {
      value_ = store.GetInt(key, 0) == 1;
      revision_ = revision;
      store_ = &store;
      id_ = id;
    }
    return value_;
  }

 private:
  mutable std::uint64_t revision_ = 0;
  mutable const Preferences* store_ = nullptr;
  mutable int id_ = 0;
  mutable bool value_ = false;
};

// The locked look: the price sign takes taps, the bought part is hidden.
void ShowLocked(BoxCollider* priceTapArea, GameObject* priceArea, GameObject* boughtArea);

// The bought look: the price sign goes, the bought part grows in from `grownFrom` (its scale
// on the axis it grows along is 0) and the chain reveals the next purchasable objects.
void ShowBought(BoxCollider* priceTapArea, GameObject* priceArea, GameObject* boughtArea, const glm::vec3& grownFrom,
                float growSeconds, const std::vector<GameObject*>& chain);

// Plays a rewarded advert for a free unlock, reported with `source`. The button takes no taps
// while the advert runs. After a watched advert `unlock` runs, unless the object was bought
// some other way meanwhile (`purchased`), which would count the purchase twice. An answer
// that comes after the object is gone (`alive` expired) is dropped.
void UnlockWithRewardedAdvert(Button* button, std::weak_ptr<bool> alive, std::string source,
                              std::function<bool()> purchased, std::function<void()> unlock);

void SetShown(GameObject* element, bool shown);

// The moment of a purchase: the buy chord and a burst of particles where `bought` stands.
void Celebrate(const GameObject& bought);

}  // namespace purchase
}  // namespace parklot
