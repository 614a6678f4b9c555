#include "platform/services/remote_config_file.h"

#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace parklot {
namespace {

using nlohmann::json;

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
  Load(known);
}

void RemoteConfigFile::Load(const std::vector<RemoteConfigKey>& known) {
  const std::string name = file_.string();
  std::error_code error;
  const auto status = std::filesystem::status(file_, error);
  if (status.type() == std::filesystem::file_type::not_found) return;
  if (error) {
    log::Error("tuning file {} cannot be read ({}); every tuned value keeps its default", name, error.message());
    return;
  }
  if (std::filesystem::is_directory(status)) {
    log::Error("tuning file {} cannot be read (it is a folder); every tuned value keeps its default", name);
    return;
  }

  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    log::Error("tuning file {} cannot be read ({}); every tuned value keeps its default", name, std::strerror(errno));
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    log::Error("tuning file {} cannot be read (read error); every tuned value keeps its default", name);
    return;
  }

  json document;
  try {
    document = json::parse(text.str());
  } catch (const json::exception& e) {
    log::Error("tuning file {} is not valid JSON ({}); every tuned value keeps its default", name, e.what());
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
  const auto it = ints_.find(key);
  return it == ints_.end() ? fallback : it->second;
}

bool RemoteConfigFile::GetBool(std::string_view key, bool fallback) {
  const auto it = bools_.find(key);
  return it == bools_.end() ? fallback : it->second;
}

std::filesystem::path TuningFileIn(const std::filesystem::path& save_folder) { return save_folder / "tuning.json"; }

}  // namespace parklot
