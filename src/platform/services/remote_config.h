#pragma once
// The remote configuration client, as the game calls it: synchronous reads by key that
// answer at once, with the remotely set value or else the caller's fallback.

#include <string>
#include <string_view>

namespace parklot {

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  virtual int GetInt(std::string_view key, int fallback) = 0;
  virtual bool GetBool(std::string_view key, bool fallback) = 0;
};

enum class RemoteValueType { Int, Bool };

// A key the game reads, with the type it reads it as; lets a stand-in tell a misspelt or
// mistyped entry from a good one.
struct RemoteConfigKey {
  std::string name;
  RemoteValueType type;
};

}  // namespace parklot
