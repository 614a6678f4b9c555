#pragma once
// The typed values of a preferences store held in memory: all of the memory store, and what
// the file store answers reads from. Not locked: the stores that hold one lock around it.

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
  void Clear() { values_.clear(); }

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

  Map values_;
};

}  // namespace parklot
