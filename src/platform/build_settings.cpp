/*
 * Turns the JSON text of the build settings into a checked struct, or into one error line that
 * names its source. The text is parsed into a document first, then read object by object, and each
 * value passes a length and alphabet check before it is stored. The first mismatch throws and ends
 * the reading, so a half-filled struct never gets out. Each object notes the keys it was asked
 * for, so its check for unknown keys has to come after the last of those reads.
 */
#include "platform/build_settings.h"

#include "platform/data_file.h"
#include "platform/data_folder.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <set>

namespace parklot {
namespace {

using nlohmann::json;

struct Format {
  std::size_t minLength;
  std::size_t maxLength;
  std::function<bool(char)> allowed;
  const char* description;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLowerHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }
bool IsLowerAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z'); }
// The bytes of a multi-byte UTF-8 letter fail here whether char is signed (they are negative) or
// unsigned (they lie above 0x7e).
bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7e; }

const Format kAppKey{9, 9, IsLowerHex, "9 characters, each a digit or a lowercase hexadecimal letter"};
const Format kAdUnit{32, 32, IsLowerHex, "32 lowercase hexadecimal characters"};
const Format kToken{6, 6, IsLowerAlnum, "6 characters, each a lowercase letter or a digit"};
const Format kPlatformName{1, 64, IsPrintable, "printable text of 1 to 64 characters"};

// Thrown inside this file only; the loader turns it into the error text.
struct SettingError {
  std::string message;
};

// Returns the value unchanged when it fits. Length is tested first, then characters, then outer
// spaces, and only the first failure is reported: "12345678G" as the application key has the right
// length and gives "has 'G' at position 9".
std::string Check(const std::string& name, const std::string& value, const Format& format) {
  std::string problem;
  if (value.size() < format.minLength || value.size() > format.maxLength) {
    problem = fmt::format("has {} characters", value.size());
  } else if (auto bad = std::find_if_not(value.begin(), value.end(), format.allowed); bad != value.end()) {
    // Without the cast a byte such as 0xe9 could be formatted as a negative number.
    const auto c = static_cast<unsigned char>(*bad);
    problem = IsPrintable(*bad) ? fmt::format("has '{}' at position {}", *bad, bad - value.begin() + 1)
                                : fmt::format("has the byte 0x{:02x} at position {}", c, bad - value.begin() + 1);
  } else if (format.maxLength > format.minLength && (value.front() == ' ' || value.back() == ' ')) {
    // Reached only for a format with a length range, since the fixed-length ones already refuse
    // spaces by their alphabet. The length test has ruled out an empty value, which front() and
    // back() could not take.
    problem = "starts or ends with a space";
  }
  if (!problem.empty()) throw SettingError{fmt::format("'{}' must be {}, but it {}", name, format.description, problem)};
  return value;
}

// Reads an object's members, refusing any it does not know, so a misspelt setting is caught.
class Members {
 public:
  // Keeps a reference to the object, so the JSON document must outlive this reader.
  Members(const json& object, std::string prefix) : object_(object), prefix_(std::move(prefix)) {
    if (!object_.is_object()) throw SettingError{fmt::format("'{}' must be an object", Where())};
  }

  const json& Get(const std::string& key) {
    known_.insert(key);
    const auto it = object_.find(key);
    // A misspelt required key ends here, reported as missing under its proper name, before
    // RefuseUnknown gets to run.
    if (it == object_.end()) throw SettingError{fmt::format("'{}' is missing", Name(key))};
    return *it;
  }

  std::string Text(const std::string& key, const Format& format) {
    const json& value = Get(key);
    if (!value.is_string()) throw SettingError{fmt::format("'{}' must be a text", Name(key))};
    return Check(Name(key), value.get<std::string>(), format);
  }

  std::string Name(const std::string& key) const { return prefix_.empty() ? key : prefix_ + "." + key; }

  // Compares with the keys requested so far; called too early, it would refuse settings that are
  // still to be read.
  void RefuseUnknown() const {
    for (const auto& [key, value] : object_.items()) {
      if (!known_.count(key)) throw SettingError{fmt::format("'{}' is not a build setting", Name(key))};
    }
  }

 private:
  std::string Where() const { return prefix_.empty() ? "the settings" : prefix_; }

  const json& object_;
  std::string prefix_;
  std::set<std::string> known_;
};

BuildSettings Read(const json& root) {
  BuildSettings s;
  Members top(root, "");
  s.adAppKey = top.Text("ad_app_key", kAppKey);

  Members units(top.Get("ad_units"), "ad_units");
  s.bannerAdUnit = units.Text("banner", kAdUnit);
  s.interstitialAdUnit = units.Text("interstitial", kAdUnit);
  s.rewardedVideoAdUnit = units.Text("rewarded_video", kAdUnit);
  s.rewardedRichMediaAdUnit = units.Text("rewarded_rich_media", kAdUnit);
  units.RefuseUnknown();

  Members tokens(top.Get("attribution_tokens"), "attribution_tokens");
  for (std::size_t i = 0; i < BuildSettings::kAttributionLevels.size(); ++i) {
    // Token i belongs to kAttributionLevels[i], the pairing AttributionTokenFor relies on: i = 2
    // reads "level_30".
    s.attributionTokens[i] = tokens.Text(fmt::format("level_{}", BuildSettings::kAttributionLevels[i]), kToken);
  }
  tokens.RefuseUnknown();

  s.mediationPlatform = top.Text("mediation_platform", kPlatformName);
  top.RefuseUnknown();
  return s;
}

}  // namespace

// The pointer leads into this object and is valid no longer than the object is.
const std::string* BuildSettings::AttributionTokenFor(int level) const {
  for (std::size_t i = 0; i < kAttributionLevels.size(); ++i) {
    if (kAttributionLevels[i] == level) return &attributionTokens[i];
  }
  return nullptr;
}

BuildSettingsLoad ParseBuildSettings(std::string_view text, std::string_view source) {
  json root;
  if (JsonProblem problem; !ParseJsonDocument(text, root, problem)) {
    // Broken syntax comes without a field, as its cause already holds line and column; an
    // oversized number comes with its path, such as ad_units.banner.
    if (problem.field.empty()) return {std::nullopt, fmt::format("build settings {}: {}", source, problem.cause)};
    return {std::nullopt, fmt::format("build settings {}: '{}': {}", source, problem.field, problem.cause)};
  }
  try {
    return {Read(root), {}};
  } catch (const SettingError& e) {
    return {std::nullopt, fmt::format("build settings {}: {}", source, e.message)};
  }
}

BuildSettingsLoad LoadBuildSettings(const std::filesystem::path& file) {
  const DataFileText read = ReadDataFile(file);
  if (read.outcome != DataFileText::Outcome::Read) {
    return {std::nullopt, fmt::format("build settings {}: {}", file.string(), read.cause)};
  }
  return ParseBuildSettings(read.text, file.string());
}

std::filesystem::path ShippedBuildSettingsFile() {
  const DataFolderSearch& data = ShippedData();
  // With no data folder found, the bare name is left to be resolved against the working directory.
  return data.found ? *data.found / "build_settings.json" : std::filesystem::path("build_settings.json");
}

}  // namespace parklot
