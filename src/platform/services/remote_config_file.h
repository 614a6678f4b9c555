#pragma once
// The local stand-in for remote configuration: values come from a JSON tuning file, one
// object of key to value, read once when the service is made.
//
// A missing file is the normal case and means every read answers its fallback. A file that
// cannot be read (a folder, a pipe, a device, one of more than a few MiB) or is not valid
// JSON gives one error line and every fallback. An entry of a
// name that is not in the known keys, or of the wrong type, gives one error line naming the
// file and the key, and that key answers its fallback. Nothing here stops the game.

#include "platform/services/remote_config.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace parklot {

class RemoteConfigFile final : public RemoteConfigService {
 public:
  RemoteConfigFile(std::filesystem::path file, const std::vector<RemoteConfigKey>& known);
  // From a tuning file's text read elsewhere; `file` names it in the error lines.
  RemoteConfigFile(std::filesystem::path file, std::string_view text, const std::vector<RemoteConfigKey>& known);

  int GetInt(std::string_view key, int fallback) override;
  bool GetBool(std::string_view key, bool fallback) override;

  const std::filesystem::path& file() const { return file_; }

 private:
  void Load(std::string_view text, const std::vector<RemoteConfigKey>& known);

  std::filesystem::path file_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, bool, std::less<>> bools_;
};

// Where the tuning file lives in a save folder.
std::filesystem::path TuningFileIn(const std::filesystem::path& save_folder);

}  // namespace parklot
