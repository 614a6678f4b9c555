/*
 * Fills a table of earnings and car counts per area, and a plot of money per minute, from the
 * stored play statistics. Open reads them afresh and fills the screen before showing it; the
 * figures then stay as they are until the next Open.
 */
#include "presentation/stats_screen.h"

#include "platform/host.h"
#include "presentation/away_card.h"
#include "state/money_rounding.h"

#include <algorithm>

namespace parklot {

void StatsScreen::Open() {
  if (!listening_ && btnClose) {
    btnClose->AddListener([this] { Close(); });
    listening_ = true;
  }
  Fill(play_stats::Read(host().preferences()));
  gameObject().SetActive(true);
}

void StatsScreen::Close() { gameObject().SetActive(false); }

void StatsScreen::Fill(const play_stats::Stats& stats) {
  auto row = [this](std::size_t i, const play_stats::AreaStats& a) {
    if (cells[i][0]) cells[i][0]->text = FormatMoney(a.earned);
    if (cells[i][1]) cells[i][1]->text = std::to_string(a.parked);
    if (cells[i][2]) cells[i][2]->text = std::to_string(a.lost);
  };
  for (std::size_t i = 0; i < stats.areas.size(); ++i) row(i, stats.areas[i]);
  // The total takes the row after the last area, so the cells need one row more than there are
  // areas.
  row(stats.areas.size(), stats.total);
  if (txtAdverts) txtAdverts->text = std::to_string(stats.adverts);
  if (txtPlayed) txtPlayed->text = FormatAwayTime(stats.playSeconds);

  const float best = stats.perMinute.empty() ? 0 : *std::max_element(stats.perMinute.begin(), stats.perMinute.end());
  if (txtPlotScale) txtPlotScale->text = FormatMoney(best);
  // The newest minute sits at the right end; bars without a minute yet stay flat.
  const std::size_t offset = bars.size() - std::min(bars.size(), stats.perMinute.size());
  // With 30 bars and 10 minutes, offset is 20 and first is 0; with 40 minutes, offset is 0 and
  // first is 10.
  const std::size_t first = stats.perMinute.size() - std::min(bars.size(), stats.perMinute.size());
  for (std::size_t i = 0; i < bars.size(); ++i) {
    float share = 0;
    if (i >= offset && best > 0) share = std::max(0.0f, stats.perMinute[first + i - offset]) / best;
    bars[i]->size.y = std::max(2.0f, share * kPlotHeight);
  }
}

}  // namespace parklot
