#pragma once
// The values the game's operators tune without a new build. Each static starts with its
// default and is replaced by the remote configuration's value when a RemoteVariables object
// is created; readers read the static when they need it and keep no copy.

#include "platform/object.h"
#include "platform/services/remote_config.h"

#include <vector>

namespace parklot {

class RemoteVariables : public Component {
 public:
  static inline int interstitial_freq = 30;
  static inline bool ads_enabled = true;
  static inline bool inter_trigger_slot_unlock = true;
  static inline bool inter_trigger_on_parked = false;
  static inline bool inter_trigger_onlevelend = false;
  static inline bool vip_leaves_quicker = true;
  static inline bool inter_on_session_start = true;
  static inline int first_inter_slot = 3;
  static inline int show_rateus_slot = 2;
  static inline int show_incomepanel_slot = 7;
  static inline int vip_additional_price = 200;
  static inline int vip_car_freq = 3;
  static inline int income_booster_percent = 100;
  static inline int income_booster_duration = 30;
  // Earnings while the game is closed: the share of the lot's own rate, in percent, and the
  // longest absence paid, in minutes.
  static inline int away_earnings_percent = 25;
  static inline int away_earnings_max_minutes = 120;

  // Every key, in fetch order, with the type it is read as.
  static std::vector<RemoteConfigKey> Keys();


 protected:
  // The fetch: one read per key in fetch order, each with its default as the fallback. With
  // no service on the host every value takes its default, as with a service that has none.
  void OnCreate() override;
};

}  // namespace parklot
