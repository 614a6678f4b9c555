#pragma once
// The attribution client, as the game calls it: events are known to it by token only.

#include <string>

namespace parklot {

class AttributionService {
 public:
  virtual ~AttributionService() = default;
  virtual void TrackEvent(const std::string& token) = 0;
};

}  // namespace parklot
