/*
 * Adds the amount to the stored money through the current host; with no host, or nothing positive
 * to add, it writes nothing.
 */
#include "state/money_in_transit.h"

#include "platform/host.h"
#include "state/preference_keys.h"

namespace parklot {

void CreditUnlanded(float amount) {
  Host* host = Host::CurrentOrNull();
  if (amount <= 0 || !host) return;
  Preferences& store = host->preferences();
  store.SetFloat(preference_keys::Money, store.GetFloat(preference_keys::Money, 0) + amount);
}

}  // namespace parklot
