#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "platform/preferences.h"

namespace parklot {
namespace {

class MemoryPreferences final : public Preferences {
 public:
  int GetInt(std::string_view key, int fallback) const override { return Get<int>(key, fallback); }

  float GetFloat(std::string_view key, float fallback) const override {
    return Get<float>(key, fallback);
  }

  std::string GetString(std::string_view key, std::string_view fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
    return std::string(fallback);
  }

  void SetInt(std::string_view key, int value) override { Put(key, value); }
  void SetFloat(std::string_view key, float value) override { Put(key, value); }
  void SetString(std::string_view key, std::string_view value) override {
    Put(key, std::string(value));
  }

  void WriteAtomically(const std::function<void()>& writes) override {
    // Nothing outlives a crash here; holding the lock keeps other threads from seeing half.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    writes();
  }

  bool HasKey(std::string_view key) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.find(key) != values_.end();
  }

  void DeleteKey(std::string_view key) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
  }

  void DeleteAll() override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    values_.clear();
  }

 private:
  using Value = std::variant<int, float, std::string>;

  template <typename T>
  T Get(std::string_view key, T fallback) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return fallback;
  }

  void Put(std::string_view key, Value value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) {
      values_.emplace(std::string(key), std::move(value));
    } else {
      it->second = std::move(value);
    }
  }

  mutable std::recursive_mutex mutex_;
  // Transparent comparator so lookups by string_view do not allocate.
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace

std::unique_ptr<Preferences> MakeMemoryPreferences() {
  return std::make_unique<MemoryPreferences>();
}

}  // namespace parklot
