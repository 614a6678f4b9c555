#pragma once
// Settings that come with the build rather than with the code: the ad layer's application
// key, the ad units, the attribution tokens of the level thresholds and the name of the ad
// mediation platform. They are read from data/build_settings.json and checked for their
// formats; a malformed one gives one error that names it, and no settings at all.
//
// The loaded settings are handed to the host (host.Provide<BuildSettings>(...)); the game's
// classes find them there.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace parklot {

struct BuildSettings {
  // The levels whose completion is reported to the attribution service, in token order.
  static constexpr std::array<int, 5> kAttributionLevels{10, 20, 30, 40, 50};

  std::string adAppKey;                 // 9 characters: digits and lowercase hexadecimal letters
  std::string bannerAdUnit;             // each ad unit: 32 lowercase hexadecimal characters
  std::string interstitialAdUnit;
  std::string rewardedVideoAdUnit;
  std::string rewardedRichMediaAdUnit;
  std::array<std::string, 5> attributionTokens;  // 6 characters: lowercase letters and digits
  std::string mediationPlatform;        // printable text, 1 to 64 characters

  // The token of a threshold level, or nullptr for any other level.
  const std::string* AttributionTokenFor(int level) const;
};

struct BuildSettingsLoad {
  std::optional<BuildSettings> settings;
  std::string error;  // empty when settings are there
};

// `source` names the text in errors (the file it came from).
BuildSettingsLoad ParseBuildSettings(std::string_view text, std::string_view source);
BuildSettingsLoad LoadBuildSettings(const std::filesystem::path& file);

// The settings file shipped with the game.
std::filesystem::path ShippedBuildSettingsFile();

}  // namespace parklot
