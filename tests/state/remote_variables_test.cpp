/*
 * Checks the tuned values against one table that gives each key its default and a differing remote
 * value. The first tests fetch through the fixture's fake service and look at the reads it
 * recorded; the later ones put a tuning file on disk and fetch through the service that reads it.
 * Entering the area scene is what performs a fetch, so a test prepares its service or file before
 * that step. The values are statics that outlive a scene and a host, so the fixture resets them
 * around each test and the loops over cases reset them again.
 */
#include "state_fixture.h"

#include "platform/services/remote_config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace parklot {
namespace {

using testing::FakeRemoteConfig;
using testing::InstallFixture;
using Value = std::variant<int, bool>;

// Both values of a row must hold the same alternative. The tests choose between int and bool from
// either one, and variants with different alternatives compare unequal, so 1 never matches true.
struct Tuned {
  const char* key;
  Value fallback;  // the default of the tuning table
  Value remote;    // a value different from it
};

// The tuning table in fetch order.
const std::vector<Tuned> kTable = {
    {"interstitial_freq", 30, 45},
    {"ads_enabled", true, false},
    {"inter_trigger_slot_unlock", true, false},
    {"inter_trigger_on_parked", false, true},
    {"inter_trigger_onlevelend", false, true},
    {"vip_leaves_quicker", true, false},
    {"inter_on_session_start", true, false},
    {"first_inter_slot", 3, 0},
    {"show_rateus_slot", 2, 5},
    {"show_incomepanel_slot", 7, 9},
    {"vip_additional_price", 200, 350},
    {"vip_car_freq", 3, 1},
    {"income_booster_percent", 100, 50},
    {"income_booster_duration", 30, 15},
    {"away_earnings_percent", 25, 40},
    {"away_earnings_max_minutes", 120, 60},
};

// Maps a key to the static it tunes, so the tests can loop over the table. An int field comes back
// as the int alternative and a bool field as the bool one, which makes a comparison with the table
// check the type too.
Value Current(const std::string& key) {
  if (key == "interstitial_freq") return RemoteVariables::interstitial_freq;
  if (key == "ads_enabled") return RemoteVariables::ads_enabled;
  if (key == "inter_trigger_slot_unlock") return RemoteVariables::inter_trigger_slot_unlock;
  if (key == "inter_trigger_on_parked") return RemoteVariables::inter_trigger_on_parked;
  if (key == "inter_trigger_onlevelend") return RemoteVariables::inter_trigger_onlevelend;
  if (key == "vip_leaves_quicker") return RemoteVariables::vip_leaves_quicker;
  if (key == "inter_on_session_start") return RemoteVariables::inter_on_session_start;
  if (key == "first_inter_slot") return RemoteVariables::first_inter_slot;
  if (key == "show_rateus_slot") return RemoteVariables::show_rateus_slot;
  if (key == "show_incomepanel_slot") return RemoteVariables::show_incomepanel_slot;
  if (key == "vip_additional_price") return RemoteVariables::vip_additional_price;
  if (key == "vip_car_freq") return RemoteVariables::vip_car_freq;
  if (key == "income_booster_percent") return RemoteVariables::income_booster_percent;
  if (key == "income_booster_duration") return RemoteVariables::income_booster_duration;
  if (key == "away_earnings_percent") return RemoteVariables::away_earnings_percent;
  if (key == "away_earnings_max_minutes") return RemoteVariables::away_earnings_max_minutes;
  // A key missing from the chain fails the running test without ending it; the 0 only gives the
  // caller something to compare.
  ADD_FAILURE() << "no tuned value " << key;
  return 0;
}

// Numbers and bools are written without quotes, 45 as 45 and false as false, because the tuning
// file's reader refuses either one when it is given as text.
std::string Json(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  return std::get<bool>(v) ? "true" : "false";
}

// Keys in `changed` are skipped, not checked, so a caller that passes some has to compare those
// values itself.
void ExpectAllDefaultsExcept(const std::vector<std::string>& changed = {}) {
  for (const auto& t : kTable) {
    const bool is_changed = std::find(changed.begin(), changed.end(), t.key) != changed.end();
    if (!is_changed) {
      EXPECT_EQ(Current(t.key), t.fallback) << t.key;
    }
  }
}

class RemoteVariablesTest : public ::testing::Test {
 protected:
  // Built anew for each test. Its constructor launches a host but loads no scene, so no fetch has
  // happened when a test body starts.
  InstallFixture f;
};

TEST_F(RemoteVariablesTest, ClassDefaultsMatchTheTuningTable) { ExpectAllDefaultsExcept(); }

// The fake's maps stay empty here, so each read returns the fallback it was given. What counts is
// the recorded sequence: key, type and fallback at each position.
TEST_F(RemoteVariablesTest, FetchReadsEveryKeyOnceInOrderWithItsDefaultAsFallback) {
  f.EnterArea();
  // Ends the test on a mismatch, since the loops below index the reads by table position.
  ASSERT_EQ(f.remote->reads.size(), kTable.size());
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    const auto& read = f.remote->reads[i];
    const Tuned& t = kTable[i];
    EXPECT_EQ(read.key, t.key) << i;
    if (const int* fallback = std::get_if<int>(&t.fallback)) {
      EXPECT_EQ(read.type, RemoteValueType::Int) << t.key;
      EXPECT_EQ(read.fallback, *fallback) << t.key;
    } else {
      EXPECT_EQ(read.type, RemoteValueType::Bool) << t.key;
      EXPECT_EQ(read.fallback, std::get<bool>(t.fallback) ? 1 : 0) << t.key;
    }
  }
  // The key list that a stand-in checks entries against is the same, in the same order.
  const auto keys = RemoteVariables::Keys();
  ASSERT_EQ(keys.size(), kTable.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].name, kTable[i].key);
    EXPECT_EQ(keys[i].type, f.remote->reads[i].type) << keys[i].name;
  }
}

// Each remote value differs from its default, so a field that the fetch skipped fails the first
// loop and a field that the reset skipped fails the last check.
TEST_F(RemoteVariablesTest, RemoteValuesReplaceTheDefaultsAndAResetRestoresThem) {
  for (const auto& t : kTable) {
    if (const int* v = std::get_if<int>(&t.remote)) {
      f.remote->ints[t.key] = *v;
    } else {
      f.remote->bools[t.key] = std::get<bool>(t.remote);
    }
  }
  f.EnterArea();
  for (const auto& t : kTable) EXPECT_EQ(Current(t.key), t.remote) << t.key;

  ResetRunStatics();
  ExpectAllDefaultsExcept();
}

// The first fetch moves vip_car_freq from 3 to 1, which gives the second fetch a value to undo.
TEST_F(RemoteVariablesTest, WithoutAServiceEveryValueIsItsDefault) {
  f.remote->ints["vip_car_freq"] = 1;
  f.EnterArea();
  EXPECT_EQ(RemoteVariables::vip_car_freq, 1);

  // A later scene's fetch without any service overwrites the earlier fetch.
  f.remote = nullptr;
  // Launch hands the new host a service only when the pointer is set, so clearing `remote` has to
  // come first.
  f.Launch();
  f.EnterArea();
  ExpectAllDefaultsExcept();
}

// Runs the fetch against a file in a folder named after the test, so tests do not see each other's
// files. The folder is removed before use as well as afterwards, because a run that was cut off
// leaves it behind.
class TuningFileTest : public RemoteVariablesTest {
 protected:
  TuningFileTest() {
    folder = std::filesystem::path(::testing::TempDir()) /
             ("parklot_tuning_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    file = TuningFileIn(folder);
    // Empties the captured log, so lines from the setup are not counted among the fetch's errors.
    log::TakeLines();
  }
  ~TuningFileTest() override { std::filesystem::remove_all(folder); }

  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // fetch reads it. Opening it replaces the old content, which lets a loop of cases reuse one
  // path.
  void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  // Launches with the file's stand-in and enters an area; returns the error lines logged.
  std::vector<std::string> FetchFromFile() {
    // With the fake cleared, Launch provides no remote service and the file's service is the one
    // this host gets. It has to be in place before EnterArea.
    f.remote = nullptr;
    f.Launch();
    f.host->Provide<RemoteConfigService>(std::make_shared<RemoteConfigFile>(file, RemoteVariables::Keys()));
    f.EnterArea();
    std::vector<std::string> errors;
    // Taking the lines also clears them, so each call in a loop of cases sees only its own errors.
    // Lines of other levels are dropped.
    for (const auto& line : log::TakeLines()) {
      if (line.level == LogLevel::Error) errors.push_back(line.text);
    }
    return errors;
  }

  std::filesystem::path folder;
  std::filesystem::path file;
};

TEST_F(TuningFileTest, MissingFileGivesEveryDefaultSilently) {
  EXPECT_TRUE(FetchFromFile().empty());
  ExpectAllDefaultsExcept();
}

TEST_F(TuningFileTest, FullFileSetsEveryValue) {
  std::string text = "{\n";
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    // JSON allows no comma after the last entry, so the last row ends with a plain newline.
    const char* separator = i + 1 < kTable.size() ? ",\n" : "\n";
    text += "  \"" + std::string(kTable[i].key) + "\": " + Json(kTable[i].remote) + separator;
  }
  Write(text + "}\n");
  EXPECT_TRUE(FetchFromFile().empty());
  for (const auto& t : kTable) EXPECT_EQ(Current(t.key), t.remote) << t.key;
}

// One bad entry must not spoil the rest. In the first case "45" is text, so interstitial_freq
// stays 30 while vip_car_freq still becomes 1, and the single error names interstitial_freq.
TEST_F(TuningFileTest, BadEntriesFallBackOneByOneWithOneErrorNamingFileAndKey) {
  struct Case {
    const char* name;
    std::string json;
    std::string badKey;                  // the key the one error line names
    std::vector<std::string> kept;       // good entries beside it that still apply
  };
  // A converted value would show up: ads_enabled given as 0 must stay true, not turn false. The
  // numbers of eleven digits are valid JSON but do not fit a 32-bit int. The last bad key extends
  // a real one, so names have to match whole.
  const Case cases[] = {
      {"int given as text", R"({"interstitial_freq": "45", "vip_car_freq": 1})", "interstitial_freq", {"vip_car_freq"}},
      {"int given as fraction", R"({"vip_car_freq": 2.5})", "vip_car_freq", {}},
      {"int beyond int range", R"({"vip_additional_price": 99999999999})", "vip_additional_price", {}},
      {"negative beyond int range", R"({"first_inter_slot": -99999999999})", "first_inter_slot", {}},
      {"bool given as number", R"({"ads_enabled": 0, "inter_trigger_on_parked": true})", "ads_enabled",
       {"inter_trigger_on_parked"}},
      {"bool given as text", R"({"vip_leaves_quicker": "false"})", "vip_leaves_quicker", {}},
      {"int given as bool", R"({"income_booster_duration": true})", "income_booster_duration", {}},
      {"null", R"({"show_rateus_slot": null})", "show_rateus_slot", {}},
      {"nested object", R"({"income_booster_percent": {"value": 50}})", "income_booster_percent", {}},
      {"unknown key", R"({"vip_car_frequency": 1, "vip_car_freq": 1})", "vip_car_frequency", {"vip_car_freq"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from the defaults, so a kept value such as vip_car_freq 1 has to come from
    // this case's file and not from an earlier one.
    ResetRunStatics();
    Write(c.json);
    const auto errors = FetchFromFile();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    // The quotes are part of the search, so vip_car_freq is not found inside vip_car_frequency.
    EXPECT_NE(errors[0].find('"' + c.badKey + '"'), std::string::npos) << errors[0];
    ExpectAllDefaultsExcept(c.kept);
    for (const auto& key : c.kept) {
      // Each kept key is a table key, so the search finds a row and `it` can be dereferenced. A
      // new case has to keep to that.
      const auto it = std::find_if(kTable.begin(), kTable.end(), [&](const Tuned& t) { return t.key == key; });
      EXPECT_EQ(Current(key), it->remote) << key;
    }
  }
}

// When the file as a whole is refused, none of it applies: the first text breaks off after 45, and
// interstitial_freq still stays 30. The array and the bare number are valid JSON, but the top
// level must be an object.
TEST_F(TuningFileTest, FileThatIsNotATuningObjectGivesEveryDefaultAndOneError) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"cut short", R"({"interstitial_freq": 45,)"},
      {"not JSON", "interstitial_freq = 45"},
      {"empty", ""},
      {"an array", "[1, 2]"},
      {"a number", "45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRunStatics();
    Write(c.text);
    const auto errors = FetchFromFile();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    ExpectAllDefaultsExcept();
  }
}

// Something exists at the path, so this is not the silent case of a missing file and an error line
// is expected.
TEST_F(TuningFileTest, UnreadableFileGivesEveryDefaultAndOneError) {
  std::filesystem::create_directories(file);  // a folder where the file should be
  const auto errors = FetchFromFile();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("cannot be read"), std::string::npos) << errors[0];
  ExpectAllDefaultsExcept();
}

// Asks for both entries by their declared type and then by the other one. The int `count` gives
// GetBool the caller's true, and the bool `switch` gives GetInt the caller's 9, with no conversion
// between them.
TEST(RemoteConfigFileTest, AnswersOnlyForTheTypeItWasChecked) {
  const auto file = std::filesystem::path(::testing::TempDir()) / "parklot_tuning_types.json";
  std::ofstream(file) << R"({"count": 4, "switch": false})";
  RemoteConfigFile config(file, {{"count", RemoteValueType::Int}, {"switch", RemoteValueType::Bool}});
  EXPECT_EQ(config.GetInt("count", 9), 4);
  EXPECT_FALSE(config.GetBool("switch", true));
  EXPECT_EQ(config.GetInt("switch", 9), 9);
  EXPECT_TRUE(config.GetBool("count", true));
  EXPECT_EQ(config.GetInt("absent", -3), -3);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace parklot
