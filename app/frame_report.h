#pragma once
// The figures of a timing run: start-up to the first drawn frame, and frame times.

#include <cstdint>
#include <string>
#include <vector>

namespace parklot::app {

struct FrameReport {
  int frames = 0;
  double medianMs = 0;
  double p99Ms = 0;  // nearest rank: no more than 1 % of the frames took longer
  double meanMs = 0;
  double worstMs = 0;
};

// Heap allocations over the timed frames: all of them, and those of the host's step and of the
// drawing alone.
struct FrameAllocations {
  int frames = 0;
  std::uint64_t total = 0;
  std::uint64_t logic = 0;
  std::uint64_t drawing = 0;
};

FrameReport Summarise(std::vector<double> frameMs);

std::string Describe(const FrameReport& report, double startupMs, int width, int height, const std::string& renderer);
std::string Describe(const FrameAllocations& allocations);

}  // namespace parklot::app
