#pragma once
// Key-value preferences: ints, floats and texts by key. A key holds one type at a time;
// reading it as another type yields the caller's default. Safe to call from any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace parklot {

class Preferences {
 public:
  virtual ~Preferences() = default;

  virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;

  // Each write is durable before it returns.
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  // Runs `writes` (calls of this store's setters and deletes) as one transaction: should the
  // process die on the way, either every one of them is stored or none is. Batches nest.
  virtual void WriteAtomically(const std::function<void()>& writes) = 0;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
};

// Lives only as long as the object; for tests and for runs that must not touch a save.
std::unique_ptr<Preferences> MakeMemoryPreferences();

// Backed by an SQLite file. A file that cannot be opened or fails its integrity check is
// moved aside (never deleted) and a fresh store is started in its place.
std::unique_ptr<Preferences> OpenPreferencesFile(const std::filesystem::path& file);

// The folder that holds saves, tuning and the event log: $XDG_DATA_HOME/parklot, or
// ~/.local/share/parklot when XDG_DATA_HOME is unset.
std::filesystem::path DefaultSaveFolder();

}  // namespace parklot
