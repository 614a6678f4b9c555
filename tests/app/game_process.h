#pragma once
// Runs the real game binary for the front end's tests: on an X server of the test's own
// (Xvfb on a display it picks itself), or with no display at all.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace parklot::testing {

// The size of the test's X server's screen, in pixels.
inline constexpr int kVirtualScreenWidth = 1280;
inline constexpr int kVirtualScreenHeight = 1280;

// An Xvfb server with no window manager, up for the life of the object.
class VirtualDisplay {
 public:
  // Starts Xvfb; `error` says why when it does not come up.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool up() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  int pid_ = -1;
  std::string display_;
  std::string error_;
};

struct GameRun {
  int exitCode = -1;  // -1: it did not end in time and was killed
  std::string out;
  std::string err;
};

// Runs the game with `args`. Variables in `env` are set (an empty value unsets one) on top of
// the test's own environment.
GameRun RunGame(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                std::chrono::seconds timeout = std::chrono::seconds(90));

}  // namespace parklot::testing
