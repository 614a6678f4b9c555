#pragma once
// The pacing report of one simulated game: what happened when (purchases, areas, cars parked
// and cars that gave up, adverts, boost offers, stretches with nothing to do), a summary per
// area, and the pacing goals judged on this one game. `PacingTable` lays many reports side by
// side (one per seed) as min / median / max per figure.
//
// A stretch with nothing to do is the time from a look of the bot that found nothing to do to
// its next look that found something: no car it could serve, nothing it could afford. Its
// cause is what kept the bot idle for most of the stretch.

#include "scenes/area_data.h"
#include "sim/bot_player.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace parklot {

class CarController;
class Host;

struct PacingEvent {
  enum class Kind { area, purchase, parked, gaveUp, advert, boostOffer, idle };
  Kind kind = Kind::area;
  double time = 0;  // game seconds from the start of the run
  int area = 0;     // from 1
  std::string what;  // purchase: slot, bay, gate; gave up and idle: the cause; advert: its kind and use
  int id = 0;        // purchase: slot id, bay lineId or the gate's area
  float price = 0;   // purchase: price paid (0 free); parked: what the car pays
  double seconds = 0;  // idle: length of the stretch
};

struct AreaPacing {
  int area = 0;  // from 1
  double start = 0;
  double end = 0;
  bool finished = false;  // its gate was bought within the run
  float cost = 0;         // every slot, bay and gate of the area, as its data prices them
  double earned = 0;      // money that reached the counter while the area was on
  int purchases = 0;
  int parked = 0;
  int idleStretches = 0;  // stretches of kIdleWorthNoting or more
  double longestIdle = 0;
  std::map<std::string, int> giveUps;  // by cause

  double minutes() const { return (end - start) / 60; }
  double moneyPerMinute() const { return minutes() > 0 ? earned / minutes() : 0; }
};

struct PacingGoal {
  std::string name;
  std::optional<double> value;  // none: the run did not get far enough to tell
  std::optional<double> low;    // the goal holds for low <= value <= high
  std::optional<double> high;
  std::string unit;

  bool met() const { return value && (!low || *value >= *low) && (!high || *value <= *high); }
  std::string Target() const;
};

struct PacingReport {
  std::uint64_t seed = 0;
  double gameSeconds = 0;
  std::vector<PacingEvent> events;
  std::vector<AreaPacing> areas;
  std::vector<PacingGoal> goals;
};

// Stretches shorter than this are the bot's own glances between cars and are not counted
// (the longest stretch is kept whatever its length).
inline constexpr double kIdleWorthNoting = 10;

// Give-up and idle causes, as the report names them.
namespace pacing_cause {
inline constexpr const char* vipNotClaimed = "VIP not claimed";
inline constexpr const char* demandNotServable = "demand not servable";
inline constexpr const char* noFreePlace = "no free place";
inline constexpr const char* notServedInTime = "not served in time";
inline constexpr const char* noCarOnBays = "no car on the bays";
}  // namespace pacing_cause

// Watches one simulated game frame by frame and writes its report.
class PacingRecorder {
 public:
  PacingRecorder(std::uint64_t seed, const std::map<int, area::AreaData>& areas);

  // After each frame: what the bot noted, and the money that reached the counter in it.
  void Frame(Host& host, const std::vector<BotNote>& notes, float earned);
  // A car reached its place; a car left its bay unserved.
  void CarParked(Host& host, const CarController& car);
  void CarGaveUp(Host& host, const CarController& car);
  PacingReport Finish(Host& host);

 private:
  AreaPacing& Current();
  void Enter(int area, double time);
  void Look(Host& host, const BotNote& look);
  void Add(PacingEvent event);
  void EndStretch(double time);

  PacingReport report_;
  std::map<int, float> costs_;
  int scene_ = -1;
  bool advertShown_ = false;
  std::string lastAsked_;
  std::optional<double> stretchStart_;
  double lastLook_ = 0;
  std::map<std::string, double> stretchCauses_;
};

// Goals judged on one report; Finish fills them in.
std::vector<PacingGoal> JudgePacing(const PacingReport& report);

std::string ReportJson(const PacingReport& report);
// The readable summary: per area, the goals, and the stretches worth a look.
std::string ReportText(const PacingReport& report);
// Reads what ReportJson wrote; throws std::runtime_error naming the problem.
PacingReport ReadReportJson(const std::string& text);

// Per figure (area minutes, money per minute, idle stretches, give-ups, the goals) the
// min / median / max over the reports, how many reports reached it and, for goals, whether
// every report met it.
std::string PacingTable(const std::vector<PacingReport>& reports);

}  // namespace parklot
