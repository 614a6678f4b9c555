#pragma once
// Where the game's shipped data (the area files and the build settings) lives, found at run
// time from the running program's own path: an installed game reads <prefix>/share/parklot
// next to its <prefix>/bin, a build tree its data/ link. Nothing is compiled in, so a built
// or installed game keeps working wherever it is moved.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace parklot {

struct DataFolderSearch {
  std::optional<std::filesystem::path> found;
  std::vector<std::filesystem::path> tried;  // in the order they were looked at
};

// The folders looked at for a program at `program`, in order, and the first that holds the
// data (an areas/ folder and build_settings.json).
DataFolderSearch FindDataFolder(const std::filesystem::path& program);

// The running program's own path (from /proc/self/exe), empty when it cannot be read.
std::filesystem::path RunningProgram();

// The search for the running program, done once.
const DataFolderSearch& ShippedData();

// The shipped areas/ folder, empty when no data folder was found.
std::filesystem::path ShippedAreasFolder();

// One line for the player when nothing was found, naming every folder tried.
std::string DescribeMissingData(const DataFolderSearch& search);

}  // namespace parklot
