#pragma once
// Reading the JSON files the game is started with (areas, tuning, build settings), with the
// limits that keep a damaged or odd file from hanging or exhausting the start: only regular
// files are read, no more than a few MiB of them, and nesting is bounded so that nothing
// that walks the document recursively can run out of stack.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace parklot {

// Far above any file the game ships (about 20 KB), far below what hurts a phone.
inline constexpr std::size_t kDataFileMaxBytes = std::size_t{4} << 20;

struct DataFileText {
  enum class Outcome { Read, Missing, Unreadable };
  Outcome outcome = Outcome::Unreadable;
  std::string text;   // the whole file when Read
  std::string cause;  // why not, in words without the file's name: "cannot be read: it is a pipe, ..."
};

// A FIFO, a device or a folder is refused without reading from it, so none can block.
DataFileText ReadDataFile(const std::filesystem::path& file, std::size_t max_bytes = kDataFileMaxBytes);

// The game's files nest about six deep.
inline constexpr int kJsonMaxDepth = 64;

struct JsonProblem {
  std::string field;  // where it went wrong, e.g. "slots[2].price"; empty at the top
  std::string cause;  // e.g. "number 1e400 is out of range"
};

// Parses `text` into `out`. On failure `out` is left null and the problem says where and why:
// a syntax error with its line and column, a number beyond double range as written, or
// arrays and objects nested deeper than max_depth.
bool ParseJsonDocument(std::string_view text, nlohmann::json& out, JsonProblem& problem,
                       int max_depth = kJsonMaxDepth);

}  // namespace parklot
