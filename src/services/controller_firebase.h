#pragma once
// Starts the measurement service once per run of the app and forwards every advert
// impression the mediation service reports to it, as two events with the same parameters.
// The first one made is kept for the whole run; later copies remove themselves.

#include "platform/object.h"
#include "platform/services/ads.h"

#include <string>

namespace parklot {

class ControllerFirebase : public Component {
 public:
  static inline ControllerFirebase* Instance = nullptr;

 protected:
  void OnCreate() override;
  void OnDestroyed() override;

 private:
  void OnImpressionTrackedEvent(const ImpressionData& impressionData);

  std::string adPlatform_;
};

}  // namespace parklot
