#pragma once
// For the tools' tests: a scratch folder that cleans up after itself, and a run of a program
// with its output caught.

#include <filesystem>
#include <string>
#include <vector>

namespace parklot::testing {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

struct ProgramRun {
  int exitCode = -1;  // -1: it could not be started or did not exit normally
  std::string out;
  std::string err;
};

// Runs `program` with `args` (no shell in between) and waits for it.
ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

// A program built next to the running test program, in the same build folder.
std::filesystem::path BuiltProgram(const std::string& name);

}  // namespace parklot::testing
