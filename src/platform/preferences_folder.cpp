#include <cstdlib>
#include <system_error>

#include "platform/preferences.h"

namespace parklot {

std::filesystem::path DefaultSaveFolder() {
  // The base directory convention ignores relative values, so a relative one falls through.
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && *data_home) {
    std::filesystem::path folder(data_home);
    if (folder.is_absolute()) return folder / "parklot";
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "parklot";
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  return (ec ? std::filesystem::path(".") : here) / ".parklot";
}

}  // namespace parklot
