/*
 * Feeds settings text and files to the loader and checks the result, which holds either the
 * settings or an error text. A complete document is the starting point: one test reads it back
 * value by value, and others spoil a fresh copy in one place and look for the file label, the
 * dotted setting name and the cause in the error. ParseBuildSettings takes the text and a label
 * for messages, so those cases need no file on disk, while LoadBuildSettings is given real paths.
 */
#include "platform/build_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace parklot {
namespace {

using nlohmann::json;

// Builds a new document on each call, so a test may change its copy freely. The four ad units all
// differ, the two rewarded ones just in their last digit, so a value read into the wrong field
// fails the comparison.
json GoodSettings() {
  return json::parse(R"({
    "ad_app_key": "0a1b2c3d4",
    "ad_units": {
      "banner": "0123456789abcdef0123456789abcdef",
      "interstitial": "fedcba9876543210fedcba9876543210",
      "rewarded_video": "00000000000000000000000000000001",
      "rewarded_rich_media": "00000000000000000000000000000002"
    },
    "attribution_tokens": {
      "level_10": "aaaaa1", "level_20": "bbbbb2", "level_30": "ccccc3",
      "level_40": "ddddd4", "level_50": "eeeee5"
    },
    "mediation_platform": "test_platform"
  })");
}

TEST(BuildSettingsTest, TheShippedFileIsWellFormed) {
  const BuildSettingsLoad load = LoadBuildSettings(ShippedBuildSettingsFile());
  // Stops the test on a failed load and prints the loader's own error, which says which setting of
  // the shipped file is at fault.
  ASSERT_TRUE(load.settings) << load.error;
  EXPECT_TRUE(load.error.empty());
}

TEST(BuildSettingsTest, EverySettingIsReadIntoItsPlace) {
  const BuildSettingsLoad load = ParseBuildSettings(GoodSettings().dump(), "good.json");
  ASSERT_TRUE(load.settings) << load.error;
  // Refers into load, so load must stay alive as long as s is used; the assertion before it keeps
  // an empty result from being dereferenced.
  const BuildSettings& s = *load.settings;
  EXPECT_EQ(s.adAppKey, "0a1b2c3d4");
  EXPECT_EQ(s.bannerAdUnit, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(s.interstitialAdUnit, "fedcba9876543210fedcba9876543210");
  EXPECT_EQ(s.rewardedVideoAdUnit, "00000000000000000000000000000001");
  EXPECT_EQ(s.rewardedRichMediaAdUnit, "00000000000000000000000000000002");
  EXPECT_EQ(s.mediationPlatform, "test_platform");
  const struct {
    int level;
    const char* token;
  } thresholds[] = {{10, "aaaaa1"}, {20, "bbbbb2"}, {30, "ccccc3"}, {40, "ddddd4"}, {50, "eeeee5"}};
  for (const auto& t : thresholds) {
    // Must stay an ASSERT: the next line dereferences the pointer, and a level without a token
    // gives null.
    ASSERT_NE(s.AttributionTokenFor(t.level), nullptr) << t.level;
    EXPECT_EQ(*s.AttributionTokenFor(t.level), t.token);
  }
  // The lookup is by exact level, without rounding to a neighbour: 9 and 11 lie beside 10, 15 lies
  // between two thresholds, and 60 and 100 lie past the last one.
  for (int level : {0, 9, 11, 15, 60, 100}) EXPECT_EQ(s.AttributionTokenFor(level), nullptr) << level;
}

TEST(BuildSettingsTest, AMalformedSettingIsNamedInTheError) {
  // Positions in the messages count from 1: in 0A1b2c3d4 the 'A' is at index 1 and is reported at
  // position 2. Lengths are tried on both sides of the key's nine characters, with 8 and 10. The
  // number 123456789 has nine digits but is still refused, because the JSON type must be a text.
  const struct {
    const char* pointer;  // where the bad value goes
    json value;
    const char* named;    // the setting the error must name
    const char* cause;    // a part of the cause
  } cases[] = {
      {"/ad_app_key", "0a1b2c3d", "'ad_app_key'", "has 8 characters"},
      {"/ad_app_key", "0a1b2c3d4e", "'ad_app_key'", "has 10 characters"},
      {"/ad_app_key", "0A1b2c3d4", "'ad_app_key'", "'A' at position 2"},
      {"/ad_app_key", "0a1b2c3g4", "'ad_app_key'", "'g' at position 8"},
      {"/ad_app_key", 123456789, "'ad_app_key'", "must be a text"},
      {"/ad_units/banner", "0123456789abcdef0123456789abcde", "'ad_units.banner'", "has 31 characters"},
      {"/ad_units/interstitial", "FEDCBA9876543210FEDCBA9876543210", "'ad_units.interstitial'", "'F' at position 1"},
      {"/ad_units/rewarded_video", "0000000000000000000000000000000x", "'ad_units.rewarded_video'", "position 32"},
      {"/ad_units/rewarded_rich_media", "", "'ad_units.rewarded_rich_media'", "has 0 characters"},
      {"/attribution_tokens/level_10", "abc12", "'attribution_tokens.level_10'", "has 5 characters"},
      {"/attribution_tokens/level_30", "abC123", "'attribution_tokens.level_30'", "'C' at position 3"},
      {"/attribution_tokens/level_50", "abc-12", "'attribution_tokens.level_50'", "'-' at position 4"},
      {"/mediation_platform", "", "'mediation_platform'", "has 0 characters"},
      {"/mediation_platform", " padded", "'mediation_platform'", "space"},
      {"/mediation_platform", "tab\there", "'mediation_platform'", "0x09"},
      {"/mediation_platform", std::string(65, 'x'), "'mediation_platform'", "has 65 characters"},
      {"/ad_units", "not an object", "'ad_units'", "must be an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    // A fresh copy for each case keeps it to one fault, so the error can't come from an earlier
    // row.
    json settings = GoodSettings();
    // The pointer replaces whatever stands at that path. For /ad_units this swaps the whole object
    // for a text, which must be reported as a wrong type and not as four missing units.
    settings[json::json_pointer(c.pointer)] = c.value;
    const BuildSettingsLoad load = ParseBuildSettings(settings.dump(), "bad.json");
    EXPECT_FALSE(load.settings);
    EXPECT_NE(load.error.find("bad.json"), std::string::npos) << load.error;
    EXPECT_NE(load.error.find(c.named), std::string::npos) << load.error;
    EXPECT_NE(load.error.find(c.cause), std::string::npos) << load.error;
  }
}

TEST(BuildSettingsTest, AMissingOrUnknownSettingIsNamed) {
  const struct {
    const char* remove;  // a setting taken out, or empty
    const char* add;     // a setting put in, or empty
    const char* expected;
  } cases[] = {
      {"/ad_app_key", "", "'ad_app_key' is missing"},
      {"/attribution_tokens/level_40", "", "'attribution_tokens.level_40' is missing"},
      {"/ad_units", "", "'ad_units' is missing"},
      {"", "/ad_unit", "'ad_unit' is not a build setting"},
      {"", "/attribution_tokens/level_60", "'attribution_tokens.level_60' is not a build setting"},
      {"", "/ad_units/native", "'ad_units.native' is not a build setting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.remove) + c.add);
    json settings = GoodSettings();
    if (*c.remove) {
      const json::json_pointer p(c.remove);
      // An erase has to be made on the enclosing object. For /attribution_tokens/level_40 that is
      // attribution_tokens with the key level_40; for /ad_app_key the parent is the document root.
      settings[p.parent_pointer()].erase(p.back());
    }
    // Assigning through a pointer creates the key when it is absent. The value has the
    // six-character form of a good token, so for level_60 the unknown name is the sole reason to
    // refuse it.
    if (*c.add) settings[json::json_pointer(c.add)] = "abcdef";
    const BuildSettingsLoad load = ParseBuildSettings(settings.dump(), "s.json");
    EXPECT_FALSE(load.settings);
    EXPECT_NE(load.error.find(c.expected), std::string::npos) << load.error;
  }
}

TEST(BuildSettingsTest, AFileThatIsNotJsonOrNotThereIsNamed) {
  // The text breaks off after the colon, so parsing itself fails. The list below is valid JSON and
  // gets past that step, to be refused because its top level is not an object.
  EXPECT_NE(ParseBuildSettings("{\"ad_app_key\": ", "cut.json").error.find("cut.json: is not valid JSON"),
            std::string::npos);
  EXPECT_NE(ParseBuildSettings("[1, 2]", "list.json").error.find("must be an object"), std::string::npos);

  const auto missing = std::filesystem::temp_directory_path() / "parklot-no-such-settings.json";
  // Clears a leftover of that name; removing a path that does not exist is not an error.
  std::filesystem::remove(missing);
  const BuildSettingsLoad load = LoadBuildSettings(missing);
  EXPECT_FALSE(load.settings);
  EXPECT_NE(load.error.find(missing.string()), std::string::npos) << load.error;
  EXPECT_NE(load.error.find("cannot be read"), std::string::npos) << load.error;
}

}  // namespace
}  // namespace parklot
