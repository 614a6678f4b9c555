#pragma once
// Local wall-clock time as clock ticks: a signed 64-bit count of 100 ns intervals since
// 0001-01-01 00:00:00. Stored times are kept in this form so they run on while the game
// is closed.

#include <cstdint>
#include <memory>

namespace parklot {

using ClockTicks = std::int64_t;

constexpr ClockTicks kTicksPerSecond = 10'000'000;

constexpr double TicksToSeconds(ClockTicks ticks) {
  return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

// Ticks of a calendar date and time of day (proleptic Gregorian calendar).
ClockTicks TicksFromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual ClockTicks NowTicks() const = 0;
};

// The device's local time.
class SystemWallClock final : public WallClock {
 public:
  ClockTicks NowTicks() const override;
};

// A clock that only moves when told to; tests and the simulator use it.
class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(ClockTicks start = TicksFromDate(2026, 1, 1)) : now_(start) {}
  ClockTicks NowTicks() const override { return now_; }
  void Set(ClockTicks ticks) { now_ = ticks; }
  // Held at the ends of the tick range: a clock moved that far has no later time to show.
  void AdvanceSeconds(double seconds);

 private:
  ClockTicks now_;
};

}  // namespace parklot
