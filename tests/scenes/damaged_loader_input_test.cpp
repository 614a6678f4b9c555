// The files the game starts from, damaged or odd in the ways that once crashed or hung the
// start: each loader must give one line that names the file and the cause, and build nothing
// from what it could not read whole.

#include "platform/build_settings.h"
#include "platform/log.h"
#include "platform/services/remote_config_file.h"
#include "scenes/area_data.h"
#include "scenes/area_fixture.h"
#include "state/remote_variables.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace parklot::area {
namespace {

namespace fs = std::filesystem;
using parklot::testing::MinimalArea;
using parklot::testing::TempFolder;

// Binary mode writes the bytes unchanged, and the temporary stream closes at the end of the
// statement, so the file is complete before a loader opens it.
void Text(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The one line each loader gives for a file; empty when it gives none or more than one.
std::string AreaLine(const fs::path& file) {
  const Loaded loaded = LoadArea(file);
  // An area that loaded, or any count of problems but one, gives an empty string, which can't
  // equal an expected line and so fails the comparison.
  if (loaded.area || loaded.problems.size() != 1) return {};
  return Describe(loaded.problems[0]);
}

// The tuning file reports through the log, so the log is emptied before the load and read after
// it. The result is the logged text if there is exactly one line and it is an error.
std::string TuningLine(const fs::path& file) {
  log::SetEcho(false);
  log::TakeLines();
  RemoteConfigFile config(file, RemoteVariables::Keys());
  for (const RemoteConfigKey& key : RemoteVariables::Keys()) {
    // Nothing of a file that was not read whole may reach the game.
    if (key.type == RemoteValueType::Int && config.GetInt(key.name, 12345) != 12345) return "kept " + key.name;
    if (key.type == RemoteValueType::Bool && config.GetBool(key.name, true) != true) return "kept " + key.name;
  }
  const auto lines = log::TakeLines();
  return lines.size() == 1 && lines[0].level == LogLevel::Error ? lines[0].text : std::string();
}

std::string SettingsLine(const fs::path& file) {
  const BuildSettingsLoad load = LoadBuildSettings(file);
  return load.settings ? std::string() : load.error;
}

// One kind of damage and the line expected from each loader. The {} in a line is filled with the
// path of the file, and a null line means that loader isn't tried with this damage.
struct Damage {
  const char* name;
  // Creates the damaged thing at the given path, which must not exist yet: making a folder, a pipe
  // or a link there needs the name to be free.
  std::function<void(const fs::path&)> make;
  // The cause each loader gives after the file's name (and the field, where there is one).
  const char* area;
  const char* tuning;
  const char* settings;
};

// The brackets are never closed. A loader that keeps to its limit stops just past level 64 and
// names the nesting as the cause, long before it could reach the broken end; one that recursed all
// the way down could run out of stack.
const std::string kDeep(75000, '[');

TEST(DamagedLoaderInput, EachLoaderGivesOneLineAndNothingHalfRead) {
  const Damage damages[] = {
      {"a field nested 75,000 arrays deep",
       [](const fs::path& p) {
         Text(p, R"({"name": )" + kDeep + R"(, "ad_app_key": )" + kDeep);
       },
       "{}: name[0][0][0][0][0][0][0]...: arrays and objects are nested deeper than 64 levels",
       "tuning file {}: \"name[0][0][0][0][0][0][0]...\": arrays and objects are nested deeper than 64 levels; every "
       "tuned value keeps its default",
       "build settings {}: 'name[0][0][0][0][0][0][0]...': arrays and objects are nested deeper than 64 levels"},
      {"a number beyond double range",
       [](const fs::path& p) { Text(p, R"({"gate": {"price": 1e400}})"); },
       "{}: gate.price: number 1e400 is out of range",
       "tuning file {}: \"gate.price\": number 1e400 is out of range; every tuned value keeps its default",
       "build settings {}: 'gate.price': number 1e400 is out of range"},
      {"a whole number beyond 64 bits",
       [](const fs::path& p) {
         auto area = MinimalArea();
         // This is 2^64 - 1, which fits an unsigned 64-bit number but not a signed one. The rest
         // of the area is left as it was, so lineId is the only thing to report.
         area["bays"][0]["lineId"] = 18446744073709551615u;
         Text(p, area.dump());
       },
       "{}: bays[0].lineId: number 18446744073709551615 is out of range", nullptr, nullptr},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); },
       "{}: cannot be read: it is a folder, not a file",
       "tuning file {} cannot be read: it is a folder, not a file; every tuned value keeps its default",
       "build settings {}: cannot be read: it is a folder, not a file"},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "{}: cannot be read: it is a pipe, not a regular file",
       "tuning file {} cannot be read: it is a pipe, not a regular file; every tuned value keeps its default",
       "build settings {}: cannot be read: it is a pipe, not a regular file"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "{}: cannot be read: it is a device, not a regular file",
       "tuning file {} cannot be read: it is a device, not a regular file; every tuned value keeps its default",
       "build settings {}: cannot be read: it is a device, not a regular file"},
      {"a 200 MB file",
       [](const fs::path& p) {
         Text(p, "{}");
         // Grows the two-byte file to 209,715,200 bytes without writing them one by one, so the
         // case stays quick.
         fs::resize_file(p, std::uintmax_t{200} << 20);
       },
       "{}: cannot be read: it is larger than 4 MiB",
       "tuning file {} cannot be read: it is larger than 4 MiB; every tuned value keeps its default",
       "build settings {}: cannot be read: it is larger than 4 MiB"},
  };
  const struct {
    const char* loader;
    std::function<std::string(const fs::path&)> line;
    // Points to the column of Damage that belongs to this loader, so one loop can serve all three.
    const char* Damage::*expected;
  } loaders[] = {
      {"area", AreaLine, &Damage::area},
      {"tuning", TuningLine, &Damage::tuning},
      {"build settings", SettingsLine, &Damage::settings},
  };
  for (const Damage& damage : damages) {
    for (const auto& loader : loaders) {
      const char* expected = damage.*loader.expected;
      if (!expected) continue;
      SCOPED_TRACE(fmt::format("{} as the {} file", damage.name, loader.loader));
      // A new folder for each pair of damage and loader, so the path is free every time.
      TempFolder folder;
      const fs::path file = folder.path() / "data.json";
      // The kind of file matters before its content does: opening a pipe that has no writer would
      // wait for one, and /dev/zero never comes to an end.
      damage.make(file);
      // The format text comes from the table at run time, so fmt has to be told not to check it
      // while compiling.
      EXPECT_EQ(loader.line(file), fmt::format(fmt::runtime(expected), file.string()));
    }
  }
}

TEST(DamagedLoaderInput, AFolderInPlaceOfAnAreaFileStopsTheStartWithItsName) {
  TempFolder folder;
  folder.Write("area1.json", MinimalArea());
  fs::create_directory(folder.path() / "area2.json");
  const LoadedFolder loaded = LoadAreaFolder(folder.path());
  // The good area1.json is dropped as well: one unreadable file leaves no areas at all, and so no
  // start with half the set.
  EXPECT_TRUE(loaded.areas.empty());
  ASSERT_EQ(loaded.problems.size(), 1u);
  EXPECT_EQ(Describe(loaded.problems[0]),
            fmt::format("{}: cannot be read: it is a folder, not a file", (folder.path() / "area2.json").string()));
}

}  // namespace
}  // namespace parklot::area
