#include "state/remote_variables.h"

#include "platform/host.h"
#include "platform/run_statics.h"

#include <array>
#include <string_view>

namespace parklot {
namespace {

// One tuned value: where it lives and its default. Exactly one of the two pointers is set.
struct Tuned {
  std::string_view key;
  int* asInt;
  bool* asBool;
  int defaultInt;
  bool defaultBool;
};

// The defaults are the class initialisers, which are constant-initialised and so already in
// place when this table is built; they are written in the header only.
Tuned Int(std::string_view key, int* value) { return {key, value, nullptr, *value, false}; }
Tuned Bool(std::string_view key, bool* value) { return {key, nullptr, value, 0, *value}; }

// In fetch order.
const std::array<Tuned, 16> kTuned = {
    Int("interstitial_freq", &RemoteVariables::interstitial_freq),
    Bool("ads_enabled", &RemoteVariables::ads_enabled),
    Bool("inter_trigger_slot_unlock", &RemoteVariables::inter_trigger_slot_unlock),
    Bool("inter_trigger_on_parked", &RemoteVariables::inter_trigger_on_parked),
    Bool("inter_trigger_onlevelend", &RemoteVariables::inter_trigger_onlevelend),
    Bool("vip_leaves_quicker", &RemoteVariables::vip_leaves_quicker),
    Bool("inter_on_session_start", &RemoteVariables::inter_on_session_start),
    Int("first_inter_slot", &RemoteVariables::first_inter_slot),
    Int("show_rateus_slot", &RemoteVariables::show_rateus_slot),
    Int("show_incomepanel_slot", &RemoteVariables::show_incomepanel_slot),
    Int("vip_additional_price", &RemoteVariables::vip_additional_price),
    Int("vip_car_freq", &RemoteVariables::vip_car_freq),
    Int("income_booster_percent", &RemoteVariables::income_booster_percent),
    Int("income_booster_duration", &RemoteVariables::income_booster_duration),
    Int("away_earnings_percent", &RemoteVariables::away_earnings_percent),
    Int("away_earnings_max_minutes", &RemoteVariables::away_earnings_max_minutes),
};

void Fetch(RemoteConfigService* service) {
  for (const auto& t : kTuned) {
    if (t.asInt) {
      *t.asInt = service ? service->GetInt(t.key, t.defaultInt) : t.defaultInt;
    } else {
      *t.asBool = service ? service->GetBool(t.key, t.defaultBool) : t.defaultBool;
    }
  }
}

RunStaticReset reset_([] { Fetch(nullptr); });

}  // namespace

std::vector<RemoteConfigKey> RemoteVariables::Keys() {
  std::vector<RemoteConfigKey> keys;
  for (const auto& t : kTuned) {
    keys.push_back({std::string(t.key), t.asInt ? RemoteValueType::Int : RemoteValueType::Bool});
  }
  return keys;
}

void RemoteVariables::OnCreate() { Fetch(host().Find<RemoteConfigService>()); }

}  // namespace parklot
