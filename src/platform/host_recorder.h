#pragma once
// Records what enters a host while a game is played, into a recording file (platform/recording.h)
// that a headless host can play again to the same state.
//
// Made before the host: the host is given the recorder's clock, which answers from the real one
// and keeps every answer. Started once the host and its services are made and before the first
// scene loads: it takes the starting save and listens for the player's closes of adverts. Then
// every frame goes through Step in place of Host::Step; pauses and closes done by the front end
// since the previous step are kept with the frame, in the order they happened.
//
// A recording the disk refuses stops with one error line; the game plays on.

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/recording.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace parklot {

class LocalAdLayer;

class HostRecorder {
 public:
  // A digest of the game's state; the recording keeps its low 32 bits for every frame and all
  // of it for the end.
  using Digest = std::function<std::uint64_t(Host&)>;

  // Null, with `error` set, when the file cannot be written.
  static std::unique_ptr<HostRecorder> Open(const std::filesystem::path& file, std::string& error);
  ~HostRecorder();
  HostRecorder(const HostRecorder&) = delete;
  HostRecorder& operator=(const HostRecorder&) = delete;

  // The clock to make the host with: `clock`'s answers, each one kept.
  std::shared_ptr<WallClock> Watch(std::shared_ptr<WallClock> clock);

  // `start` brings seed, program, fingerprints and tuning; the save is taken from the host.
  void Start(Host& host, RecordingStart start, Digest digest);
  void Step(Host& host, float real_delta, const FrameInput& input);
  // Writes the closing record with the state as it is now. False, with `error`, when the file
  // did not take all of the recording.
  bool Finish(Host& host, std::string& error);

  std::uint64_t frames() const { return frames_; }
  std::uint64_t finalState() const { return final_state_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Answers;
  class WatchedClock;
  HostRecorder(std::filesystem::path file, std::ofstream out);
  void Write(const std::string& bytes);
  // A pause or a resume of the front end since the last look, as an action.
  void NotePause(Host& host);

  std::filesystem::path file_;
  std::ofstream out_;
  std::shared_ptr<Answers> answers_;
  Digest digest_;
  Host* host_ = nullptr;
  std::weak_ptr<LocalAdLayer> ads_;
  bool failed_ = false;
  bool opening_written_ = false;
  bool finished_ = false;
  bool paused_ = false;
  RecordingStart start_;
  RecordedFrame previous_;
  ClockTicks previous_read_ = 0;
  std::vector<RecordedAction> actions_;
  std::uint64_t frames_ = 0;
  std::uint64_t final_state_ = 0;
};

}  // namespace parklot
