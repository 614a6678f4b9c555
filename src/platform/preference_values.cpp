/*
 * Reads share one lookup that tells an absent key from a held value, and writes raise the
 * process-wide revision after the map has changed, so values cached at an older count show as out
 * of date.
 */
#include "platform/preference_values.h"

namespace parklot {

std::string PreferenceValues::GetString(std::string_view key, std::string_view fallback) const {
  const Value* value = Find(key);
  const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
  return text ? *text : std::string(fallback);
}

const PreferenceValues::Value* PreferenceValues::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void PreferenceValues::Put(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    // The key's text is copied only here, for a new key.
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  Changed();
}

void PreferenceValues::PutString(std::string_view key, std::string_view text) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // A key holding an int, say 7, falls through to Put, which replaces value and type together.
    if (auto* held = std::get_if<std::string>(&it->second)) {
      held->assign(text);
      Changed();
      return;
    }
  }
  Put(key, std::string(text));
}

void PreferenceValues::Erase(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  // Counts even when the key was absent.
  Changed();
}

}  // namespace parklot
