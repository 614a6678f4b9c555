/*
 * Keeps preferences in memory only, so changes are gone once the object is destroyed. Reads and
 * writes go to one PreferenceValues under one mutex, which an atomic batch holds from start to
 * end. The opening code falls back to this store when the save file cannot be used, starting it
 * empty or with the values it could still read.
 */
#include <mutex>

#include "platform/preferences_file.h"

namespace parklot {
namespace {

class MemoryPreferences final : public Preferences {
 public:
  explicit MemoryPreferences(PreferenceValues values) : values_(std::move(values)) {}

  int GetInt(std::string_view key, int fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.GetInt(key, fallback);
  }
  float GetFloat(std::string_view key, float fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.GetFloat(key, fallback);
  }
  std::string GetString(std::string_view key, std::string_view fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.GetString(key, fallback);
  }

  void SetInt(std::string_view key, int value) override { Put(key, value); }
  void SetFloat(std::string_view key, float value) override { Put(key, value); }
  void SetString(std::string_view key, std::string_view value) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    values_.PutString(key, value);
  }

  void WriteAtomically(FunctionRef<void()> writes) override {
    // Nothing outlives a crash here; holding the lock keeps other threads from seeing half.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A throw from the callback releases the lock but undoes nothing: values set before it stay.
    writes();
  }

  bool HasKey(std::string_view key) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.Has(key);
  }
  // Returned by value, so the caller can walk the map after the lock is released.
  PreferenceValues::Map Snapshot() const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.all();
  }

  void DeleteKey(std::string_view key) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    values_.Erase(key);
  }

  void DeleteAll() override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    values_.Clear();
  }

 private:
  // The argument's type picks the stored kind: SetFloat with 2.0f holds a float, not the int 2.
  void Put(std::string_view key, PreferenceValues::Value value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    values_.Put(key, std::move(value));
  }

  // Recursive because setters called inside WriteAtomically lock again on the same thread; mutable
  // so const getters can lock.
  mutable std::recursive_mutex mutex_;
  PreferenceValues values_;
};

}  // namespace

std::unique_ptr<Preferences> MakeMemoryPreferences() { return MakeMemoryPreferences(PreferenceValues()); }

std::unique_ptr<Preferences> MakeMemoryPreferences(PreferenceValues values) {
  return std::make_unique<MemoryPreferences>(std::move(values));
}

}  // namespace parklot
