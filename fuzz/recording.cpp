// A recording on any bytes. Whatever the bytes, reading neither crashes nor throws, and gives
// either a recording or one error that says where it is damaged; a recording it gives writes
// out again to a file that reads back to the same frames.

#include "fuzz_check.h"

#include "platform/recording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parklot;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const RecordingRead read = ParseRecording(bytes);
  FUZZ_REQUIRE(read.recording.has_value() == read.error.empty());
  if (!read.recording) {
    FUZZ_REQUIRE(read.error.rfind("the recording is damaged ", 0) == 0);
    return 0;
  }
  const Recording& r = *read.recording;
  std::string again = EncodeRecordingOpening(r.start);
  ClockTicks last = r.start.setupClockReads.empty() ? 0 : r.start.setupClockReads.back();
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    again += EncodeRecordedFrame(r.frames[i], i + 1, i == 0 ? nullptr : &r.frames[i - 1], last);
    if (!r.frames[i].clockReads.empty()) last = r.frames[i].clockReads.back();
  }
  again += EncodeRecordingClosing(r.frames.size(), r.finalState);
  const RecordingRead back = ParseRecording(again);
  FUZZ_REQUIRE(back.recording.has_value());
  FUZZ_REQUIRE(back.recording->frames.size() == r.frames.size());
  FUZZ_REQUIRE(back.recording->start.save == r.start.save);
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    FUZZ_REQUIRE(back.recording->frames[i].clockReads == r.frames[i].clockReads);
    FUZZ_REQUIRE(back.recording->frames[i].taps == r.frames[i].taps);
  }
  return 0;
}
