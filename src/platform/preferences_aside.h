#pragma once
// Moving a damaged save out of the way without ever overwriting or deleting anything.

#include <filesystem>
#include <string>
#include <string_view>

namespace parklot {

struct MoveAsideResult {
  std::filesystem::path moved_to;  // where the file now lives, when error is empty
  std::string error;               // why it could not be moved
};

// Renames `file` and its SQLite -wal, -shm and -journal siblings to
// "<name>.<why>-<YYYYMMDD-HHMMSS>[-N]" (plus the same suffixes), picking the first name that
// is free for all of them.
MoveAsideResult MoveAside(const std::filesystem::path& file, std::string_view why);

}  // namespace parklot
