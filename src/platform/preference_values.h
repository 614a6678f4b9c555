#pragma once
// The typed values of a preferences store held in memory: all of the memory store, and what
// the file store answers reads from. Not locked: the stores that hold one lock around it.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace parklot {

class PreferenceValues {
 public:
  // monostate: a stored row no getter can read (an int out of range, a value of a type its
  // kind does not allow). It still counts as a key.
  using Value = std::variant<std::monostate, int, float, std::string>;

  PreferenceValues() { Changed(); }
  PreferenceValues(const PreferenceValues& other) : values_(other.values_) { Changed(); }
  PreferenceValues(PreferenceValues&& other) noexcept : values_(std::move(other.values_)) {
    Changed();
    other.values_.clear();
  }
  PreferenceValues& operator=(const PreferenceValues& other) {
    values_ = other.values_;
    Changed();
    return *this;
  }
  PreferenceValues& operator=(PreferenceValues&& other) noexcept {
    values_ = std::move(other.values_);
    other.values_.clear();
    Changed();
    return *this;
  }
  ~PreferenceValues() { Changed(); }

  // Counts the changes to every store's values in this process, the making and ending of a
  // store's values among them: a value read while the count stood at some figure is still the
  // stored one for as long as it does. Never 0, so 0 can mean "not read yet".
  static std::uint64_t Revision() { return revision_.load(std::memory_order_acquire); }

  int GetInt(std::string_view key, int fallback) const { return Get<int>(key, fallback); }
  float GetFloat(std::string_view key, float fallback) const { return Get<float>(key, fallback); }
  std::string GetString(std::string_view key, std::string_view fallback) const;
  bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
  // Null when the key is absent.
  const Value* Find(std::string_view key) const;

  void Put(std::string_view key, Value value);
  // The same for a text, written over the one the key holds (its memory reused) if it has one.
  void PutString(std::string_view key, std::string_view text);
  void Erase(std::string_view key);
  void Clear() {
    values_.clear();
    Changed();
  }

  // Transparent comparator, so lookups by string_view do not allocate.
  using Map = std::map<std::string, Value, std::less<>>;
  const Map& all() const { return values_; }

 private:
  template <typename T>
  T Get(std::string_view key, T fallback) const {
    const Value* value = Find(key);
    const T* typed = value ? std::get_if<T>(value) : nullptr;
    return typed ? *typed : fallback;
  }

  static void Changed() { revision_.fetch_add(1, std::memory_order_acq_rel); }

  Map values_;
  static inline std::atomic<std::uint64_t> revision_{1};
};

}  // namespace parklot
