#pragma once
// The stats screen behind a HUD button: money earned, cars parked and lost, per area and in
// total, adverts watched, time played, and a plot of money per minute over the last hour of
// play, drawn as one bar per minute.

#include "platform/object.h"
#include "platform/ui.h"
#include "state/play_stats.h"

#include <array>
#include <vector>

namespace parklot {

class StatsScreen : public Component {
 public:
  static constexpr float kPlotHeight = 240;

  Button* btnOpen = nullptr;
  Button* btnClose = nullptr;
  // One row per area and a last one for the total: earned, parked, lost.
  std::array<std::array<Label*, 3>, play_stats::kAreas + 1> cells{};
  Label* txtAdverts = nullptr;
  Label* txtPlayed = nullptr;
  Label* txtPlotScale = nullptr;  // the best minute, for the plot's top
  // kMinutesKept bars, oldest on the left; their height is a share of kPlotHeight.
  std::vector<UiRect*> bars;

  void Open();
  void Close();
  bool open() const { return gameObject().activeSelf(); }

 private:
  void Fill(const play_stats::Stats& stats);
  bool listening_ = false;
};

}  // namespace parklot
