/*
 * Reduces a run's frame times to a few figures and formats them, along with allocation counts, as
 * lines of text.
 */
#include "frame_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace parklot::app {

// Takes its own copy because it sorts. An empty list gives a report of zeros, which avoids
// dividing by zero below.
FrameReport Summarise(std::vector<double> frameMs) {
  FrameReport report;
  if (frameMs.empty()) return report;
  std::sort(frameMs.begin(), frameMs.end());
  const std::size_t n = frameMs.size();
  report.frames = static_cast<int>(n);
  // For 1, 2, 3 and 10 ms this is (2 + 3) / 2 = 2.5 ms.
  report.medianMs = n % 2 ? frameMs[n / 2] : (frameMs[n / 2 - 1] + frameMs[n / 2]) / 2;
  // The rank counts from 1: 150 frames give ceil(148.5) = 149, so index 148, with one frame after
  // it.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
  report.p99Ms = frameMs[std::clamp<std::size_t>(rank, 1, n) - 1];
  report.meanMs = std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / static_cast<double>(n);
  report.worstMs = frameMs.back();
  return report;
}

std::string Describe(const FrameReport& report, double startupMs, int width, int height, const std::string& renderer) {
  return fmt::format(
      "renderer: {}\nwindow: {}x{} pixels\nstart-up to first drawn frame: {:.1f} ms\n"
      "frames: {}  median {:.2f} ms  99th percentile {:.2f} ms  mean {:.2f} ms  worst {:.2f} ms\n",
      renderer, width, height, startupMs, report.frames, report.medianMs, report.p99Ms, report.meanMs, report.worstMs);
}

std::string Describe(const FrameAllocations& a) {
  // Dividing by 1 when there are no frames keeps the result finite.
  const double frames = a.frames > 0 ? static_cast<double>(a.frames) : 1;
  const auto per_frame = [&](std::uint64_t n) { return static_cast<double>(n) / frames; };
  return fmt::format("allocations a frame: {:.2f} (the host's step {:.2f}, drawing {:.2f})\n", per_frame(a.total),
                     per_frame(a.logic), per_frame(a.drawing));
}

}  // namespace parklot::app
