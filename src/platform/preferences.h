#pragma once
// Key-value preferences: ints, floats and texts by key. A key holds one type at a time;
// reading it as another type yields the caller's default. Safe to call from any thread.

#include "platform/function_ref.h"
#include "platform/preference_values.h"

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

  // Each write is durable before it returns. Should the file refuse it (a full disk), the
  // value is kept in memory, read back as written, and saved once the file takes writes again.
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  // Runs `writes` (calls of this store's setters and deletes) as one transaction: should the
  // process die on the way, either every one of them is stored or none is. Batches nest.
  virtual void WriteAtomically(FunctionRef<void()> writes) = 0;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // Every key with its value as it stands now; a recording carries it as the starting save.
  virtual PreferenceValues::Map Snapshot() const = 0;
};

// Lives only as long as the object; for tests and for runs that must not touch a save.
std::unique_ptr<Preferences> MakeMemoryPreferences();
// A memory store that starts with these values (a replay's starting save).
std::unique_ptr<Preferences> MakeMemoryPreferences(PreferenceValues values);

// Backed by an SQLite file that the store alone uses while it is open: reads are answered from
// memory, every write goes through to the file. A file SQLite finds damaged (not a database,
// corrupt) is moved aside, never deleted, and a fresh save is started in its place; a log left
// beside the file by another save is set aside with a copy of the file, and the save goes on
// without it. An intact save that cannot be written (read-only, a full disk) stays where it
// is, and the run goes on in memory from what it holds. Each case says so in one line.
std::unique_ptr<Preferences> OpenPreferencesFile(const std::filesystem::path& file);

// Runs right after every commit that a save file took, from inside the store; an empty
// function stops it. For tests that stop a process at each commit in turn.
void SetPreferencesCommitHook(std::function<void()> hook);

// The folder that holds saves, tuning and the event log: $XDG_DATA_HOME/parklot, or
// ~/.local/share/parklot when XDG_DATA_HOME is unset.
std::filesystem::path DefaultSaveFolder();

}  // namespace parklot
