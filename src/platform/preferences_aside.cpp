#include "platform/preferences_aside.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace parklot {
namespace {

// Siblings go first: a log left behind next to a fresh store would be replayed into it.
constexpr const char* kSiblings[] = {"-wal", "-shm", "-journal"};
constexpr int kMaxAttempts = 1000;

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string ErrorText(int err) { return std::generic_category().message(err); }

bool Occupied(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
}

// Renames without replacing an existing target; returns 0 or an errno value.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // The filesystem cannot refuse a replace atomically; check first instead.
  if (Occupied(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

MoveAsideResult MoveAside(const std::filesystem::path& file, std::string_view why) {
  const std::string name = file.string();
  const std::string stem = fmt::format("{}.{}-{}", name, why, Timestamp());
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::string target = attempt == 0 ? stem : fmt::format("{}-{}", stem, attempt);
    bool free = !Occupied(target);
    for (const char* suffix : kSiblings) free = free && !Occupied(target + suffix);
    if (!free) continue;

    bool moved_sibling = false;
    for (const char* suffix : kSiblings) {
      const std::string sibling = name + suffix;
      if (!Occupied(sibling)) continue;
      if (int err = RenameNoReplace(sibling, target + suffix); err != 0) {
        return {{}, fmt::format("cannot rename '{}' to '{}': {}", sibling, target + suffix,
                                ErrorText(err))};
      }
      moved_sibling = true;
    }
    int err = RenameNoReplace(name, target);
    if (err == 0) return {target, {}};
    // Taken since the check: only safe to try another name while the siblings are unmoved.
    if (err == EEXIST && !moved_sibling) continue;
    return {{}, fmt::format("cannot rename '{}' to '{}': {}", name, target, ErrorText(err))};
  }
  return {{}, fmt::format("no free name of the form '{}-N'", stem)};
}

}  // namespace parklot
