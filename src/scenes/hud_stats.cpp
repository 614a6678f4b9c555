// The HUD's stats button and screen.

#include "presentation/stats_screen.h"
#include "scenes/hud_scene.h"
#include "scenes/scene_art.h"

#include <fmt/format.h>

namespace parklot::area::hud {
namespace {

constexpr glm::vec4 kDark{0.07f, 0.08f, 0.10f, 0.85f};

// Column centres in the panel: the area's name first, then the three figures. A figure's column
// `c` in the table is therefore kColumns[c + 1].
constexpr float kColumns[] = {-330, -60, 150, 330};

}  // namespace

// The opener hangs from the HUD and not from the screen's root, since the root starts inactive and
// would take the button out of reach. The labels and bars that change are handed to StatsScreen;
// headings and captions are fixed here.
StatsScreen& BuildStats(GameObject& hud) {
  GameObject& opener = Element(hud, "Stats button", {-43, 850}, {92, 92});
  Picture(opener, kDark, "circle");
  auto& open = opener.AddComponent<Button>();
  GameObject& glyph = Element(opener, "Symbol", {0, 0}, {92, 92});
  Text(glyph, "\u2261", 64);

  GameObject& root = Element(hud, "Stats", {0, 0}, {1080, 1920});
  auto& stats = root.AddComponent<StatsScreen>();
  stats.btnOpen = &open;
  open.AddListener([&stats] { stats.Open(); });

  GameObject& backdrop = Element(root, "Backdrop", {0, 0}, {1080, 1920});
  Picture(backdrop, {0, 0, 0, 0.6f});
  // No listener: this button keeps taps from reaching the HUD behind the open screen.
  backdrop.AddComponent<Button>();
  GameObject& body = Element(root, "Panel", {0, 0}, {960, 1500});
  Picture(body, kCardBody, "round");
  GameObject& title = Element(body, "Title", {0, 660}, {900, 100});
  Text(title, "STATS", 68).colour = kMoneyYellow;

  const char* heads[] = {"AREA", "EARNED", "PARKED", "LOST"};
  const glm::vec4 headColours[] = {kQuiet, kMoneyYellow, kPositive, kWarning};
  for (int c = 0; c < 4; ++c) {
    GameObject& head = Element(body, "Head", {kColumns[c], 560}, {220, 56});
    Text(head, heads[c], 36).colour = headColours[c];
  }
  // The loop runs one past the last area, so `cells` needs kAreas + 1 rows, the last being the
  // total.
  for (int r = 0; r <= play_stats::kAreas; ++r) {
    const bool total = r == play_stats::kAreas;
    // Rows step down by 66 and the total stands 14 further off. With seven areas it falls at 490 -
    // 462 - 14 = 14, still clear of the adverts line below; an eighth would run into it.
    const float y = 490 - 66.0f * r - (total ? 14 : 0);
    GameObject& name = Element(body, "Row", {kColumns[0], y}, {220, 56});
    Text(name, total ? std::string("TOTAL") : fmt::format("{}", r + 1), 40);
    for (int c = 0; c < 3; ++c) {
      GameObject& cell = Element(body, "Cell", {kColumns[c + 1], y}, {220, 56});
      stats.cells[r][c] = &Text(cell, "0", 40);
    }
  }

  GameObject& adverts = Element(body, "Adverts", {-200, -60}, {440, 60});
  Text(adverts, "Adverts watched", 38, TextAlign::Left).colour = kQuiet;
  GameObject& advertCount = Element(body, "Advert count", {240, -60}, {360, 60});
  stats.txtAdverts = &Text(advertCount, "0", 40, TextAlign::Right);
  GameObject& played = Element(body, "Played", {-200, -125}, {440, 60});
  Text(played, "Time played", 38, TextAlign::Left).colour = kQuiet;
  GameObject& playedTime = Element(body, "Played time", {240, -125}, {360, 60});
  stats.txtPlayed = &Text(playedTime, "0 s", 40, TextAlign::Right);

  GameObject& caption = Element(body, "Plot caption", {0, -200}, {880, 56});
  Text(caption, "Money per minute, last hour of play", 36).colour = kQuiet;
  // Bars stand on the plot's floor: their pivot is at their foot.
  GameObject& plot = Element(body, "Plot", {0, -370}, {840, StatsScreen::kPlotHeight + 20});
  Picture(plot, {0, 0, 0, 0.35f}, "round");
  // The best minute's money, inside the plot's top left corner.
  GameObject& scale = Element(plot, "Scale", {-290, StatsScreen::kPlotHeight / 2 - 20}, {220, 44});
  stats.txtPlotScale = &Text(scale, "0", 36, TextAlign::Left);
  stats.txtPlotScale->colour = kMoneyYellow;
  constexpr float kStep = 13;
  for (int i = 0; i < play_stats::kMinutesKept; ++i) {
    // Centres the row of bars on the plot: five bars would stand at -26, -13, 0, 13 and 26. Each
    // is 10 wide with a gap of 3, so the plot's 840 has room for 64.
    const float x = -kStep * (play_stats::kMinutesKept - 1) / 2.0f + kStep * i;
    GameObject& bar = Element(plot, "Bar", {x, -StatsScreen::kPlotHeight / 2}, {10, 2});
    bar.GetComponent<UiRect>()->pivot = {0.5f, 0};
    Picture(bar, kMoneyYellow);
    // Pushed from left to right, so an index in `bars` is also the bar's place on the plot.
    stats.bars.push_back(bar.GetComponent<UiRect>());
  }

  GameObject& close = Element(body, "Close", {0, -640}, {360, 120});
  Picture(close, {0.35f, 0.37f, 0.42f, 1}, "round");
  stats.btnClose = &close.AddComponent<Button>();
  GameObject& closeText = Element(close, "Text", {0, 0}, {340, 110});
  Text(closeText, "CLOSE", 52);

  root.SetActive(false);
  return stats;
}

}  // namespace parklot::area::hud
