/*
 * Derives candidate folders from the program's path and takes the first that holds both the areas
 * folder and the settings file. The shared search runs on first use and its result is kept, so
 * data that appears later is not noticed.
 */
#include "platform/data_folder.h"

#include <system_error>

namespace parklot {
namespace {

bool HoldsData(const std::filesystem::path& folder) {
  std::error_code error;
  // The error_code overloads make an unreadable or absent folder count as false instead of
  // throwing.
  return std::filesystem::is_directory(folder / "areas", error) &&
         std::filesystem::is_regular_file(folder / "build_settings.json", error);
}

}  // namespace

DataFolderSearch FindDataFolder(const std::filesystem::path& program) {
  DataFolderSearch search;
  // For /opt/game/bin/parklot the candidates are /opt/game/share/parklot, /opt/game/bin/data and
  // /opt/game/data. An empty program path makes them relative to the working directory.
  const std::filesystem::path dir = program.parent_path();
  // Installed first: a copy of the build tree lying around must not shadow what was installed.
  search.tried = {dir.parent_path() / "share" / "parklot", dir / "data", dir.parent_path() / "data"};
  for (const auto& folder : search.tried) {
    if (HoldsData(folder)) {
      search.found = folder.lexically_normal();
      break;
    }
  }
  return search;
}

std::filesystem::path RunningProgram() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

const DataFolderSearch& ShippedData() {
  static const DataFolderSearch search = FindDataFolder(RunningProgram());
  return search;
}

std::filesystem::path ShippedAreasFolder() {
  const DataFolderSearch& data = ShippedData();
  return data.found ? *data.found / "areas" : std::filesystem::path();
}

std::string DescribeMissingData(const DataFolderSearch& search) {
  std::string text = "the game's data (areas/ and build_settings.json) is in none of:";
  for (const auto& folder : search.tried) {
    text += ' ';
    text += folder.lexically_normal().string();
  }
  return text;
}

}  // namespace parklot
