/*
 * Reads a JSON text of tuned values into two maps, one of integers and one of booleans, and
 * answers lookups from them. Both constructors pass the text they have to Load, which checks each
 * entry against the known keys and stores those of the right type. Nothing changes the maps after
 * construction, so a read is a plain lookup with a fallback.
 */
#include "platform/services/remote_config_file.h"

#include "platform/data_file.h"
#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace parklot {
namespace {

using nlohmann::json;

// The parser holds a non-negative whole number as unsigned, so that case is compared as unsigned
// first: 18446744073709551615 turned into a signed 64-bit value would become -1 and pass. A number
// written as 1.0 is a floating one and is refused.
bool FitsInt(const json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  }
  if (!value.is_number_integer()) return false;
  const auto v = value.get<std::int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

RemoteConfigFile::RemoteConfigFile(std::filesystem::path file, const std::vector<RemoteConfigKey>& known)
    : file_(std::move(file)) {
  const DataFileText read = ReadDataFile(file_);
  if (read.outcome == DataFileText::Outcome::Missing) return;
  if (read.outcome == DataFileText::Outcome::Unreadable) {
    log::Error("tuning file {} {}; every tuned value keeps its default", file_.string(), read.cause);
    return;
  }
  Load(read.text, known);
}

RemoteConfigFile::RemoteConfigFile(std::filesystem::path file, std::string_view text,
                                   const std::vector<RemoteConfigKey>& known)
    : file_(std::move(file)) {
  Load(text, known);
}

void RemoteConfigFile::Load(std::string_view text, const std::vector<RemoteConfigKey>& known) {
  const std::string name = file_.string();
  json document;
  if (JsonProblem problem; !ParseJsonDocument(text, document, problem)) {
    if (problem.field.empty()) {
      log::Error("tuning file {} {}; every tuned value keeps its default", name, problem.cause);
    } else {
      log::Error("tuning file {}: \"{}\": {}; every tuned value keeps its default", name, problem.field, problem.cause);
    }
    return;
  }
  if (!document.is_object()) {
    log::Error("tuning file {} must hold one JSON object of tuned values; every tuned value keeps its default",
               name);
    return;
  }

  for (const auto& [key, value] : document.items()) {
    const RemoteConfigKey* expected = nullptr;
    for (const auto& k : known) {
      // No match leaves the pointer null, which marks the key as unknown; if two known keys share
      // a name, the later one counts.
      if (k.name == key) expected = &k;
    }
    if (!expected) {
      log::Error("tuning file {}: unknown key \"{}\" is ignored", name, key);
      continue;
    }
    if (expected->type == RemoteValueType::Int) {
      if (FitsInt(value)) {
        ints_[key] = value.get<int>();
      } else {
        log::Error("tuning file {}: \"{}\" must be a whole number within the int range; its default is used", name,
                   key);
      }
    } else if (value.is_boolean()) {
      bools_[key] = value.get<bool>();
    } else {
      log::Error("tuning file {}: \"{}\" must be true or false; its default is used", name, key);
    }
  }
}

int RemoteConfigFile::GetInt(std::string_view key, int fallback) {
  // Looks among the integers alone, so a key stored as a boolean gives the fallback here.
  const auto it = ints_.find(key);
  return it == ints_.end() ? fallback : it->second;
}

bool RemoteConfigFile::GetBool(std::string_view key, bool fallback) {
  const auto it = bools_.find(key);
  return it == bools_.end() ? fallback : it->second;
}

std::filesystem::path TuningFileIn(const std::filesystem::path& save_folder) { return save_folder / "tuning.json"; }

}  // namespace parklot
