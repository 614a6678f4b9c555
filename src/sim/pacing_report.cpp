/*
 * Turns a simulated game into a record of how each visit to an area went, judges that record
 * against pacing goals, and prints it. The recorder is fed frame by frame with the bot's notes and
 * the money earned, and is told apart from that of cars that parked or gave up. Both routes add to
 * the totals of the visit in progress and to one shared list of events. Finish closes what is
 * still open and must come before judging, since the goals read the finished totals. The report
 * then goes out as JSON, which can be read back, or as text, and reports of several seeds can be
 * merged into one table.
 */
#include "sim/pacing_report.h"

#include "parking/car_controller.h"
#include "parking/car_pool.h"
#include "parking/parking_place.h"
#include "platform/host.h"
#include "platform/services/local_ad_layer.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace parklot {
namespace {

using Json = nlohmann::json;

// Indexed by the numeric value of PacingEvent::Kind, both when writing and when reading a report,
// so the order must match the enum. Renaming an entry makes reports written earlier unreadable, as
// KindNamed throws on a name it does not find.
constexpr const char* kKinds[] = {"area", "purchase", "parked", "gave up", "advert", "boost offer", "idle"};

std::string Clock(double seconds) {
  const auto whole = static_cast<long long>(std::llround(seconds));
  return fmt::format("{:02}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

PacingEvent::Kind KindNamed(const std::string& name) {
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (name == kKinds[i]) return static_cast<PacingEvent::Kind>(i);
  }
  // Not a Json exception, so it passes through the catch in ReadReportJson with this message
  // unchanged.
  throw std::runtime_error(fmt::format("unknown event kind \"{}\"", name));
}

// Uses the same test the bot has for a place, so the causes in the report follow any change to
// that test.
bool Suits(const CarController& car, const ParkingPlace& place) { return PlaceSuits(car, place); }

// Why a waiting car cannot be served now, or empty when a free place suits it.
std::string WhyNotServable(const CarController& car, const std::vector<ParkingPlace*>& free) {
  // Tested before the places, so a VIP car is put down as not claimed even when the lot is full.
  if (car.isVip) return pacing_cause::vipNotClaimed;
  if (free.empty()) return pacing_cause::noFreePlace;
  const bool any = std::any_of(free.begin(), free.end(), [&](const ParkingPlace* place) { return Suits(car, *place); });
  return any ? std::string() : pacing_cause::demandNotServable;
}

// A snapshot for one question. The places belong to the scene, so the pointers are used at once
// and not kept between frames.
std::vector<ParkingPlace*> FreePlaces(Host& host) {
  std::vector<ParkingPlace*> free;
  for (ParkingPlace* place : host.scene().FindAll<ParkingPlace>(false)) {
    if (place->IsAvailable) free.push_back(place);
  }
  return free;
}

// What keeps the bot idle now: the first waiting car's reason, or no car at all.
std::string IdleCause(Host& host) {
  if (!CarPool::instance) return pacing_cause::noCarOnBays;
  const std::vector<ParkingPlace*> free = FreePlaces(host);
  std::string cause;
  for (const CarController* car : CarPool::instance->pool) {
    // Pooled cars that are inactive or in another state are not waiting, so they give no reason.
    if (!car->gameObject().activeInHierarchy() || car->state != CarController::State::idle) continue;
    const std::string why = WhyNotServable(*car, free);
    // A VIP car is the lesser reason: another car on the bays says more about the lot.
    if (cause.empty() || cause == pacing_cause::vipNotClaimed) cause = why;
  }
  return cause.empty() ? pacing_cause::noCarOnBays : cause;
}

// The price of buying everything in an area once; an area without a gate adds nothing for it.
// JudgePacing compares these sums from one area to the next.
float AreaCost(const area::AreaData& data) {
  float cost = data.gate ? data.gate->price : 0;
  for (const area::SlotData& slot : data.slots) cost += slot.price;
  for (const area::BayData& bay : data.bays) cost += bay.price;
  return cost;
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value, which
// PacingTable checks first. An even count averages the middle pair: 1, 3, 4, 10 gives 3.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Whole numbers plainly; small figures (growth ratios) with two decimals, others with one.
std::string Number(double value) {
  // Anything within 0.005 of a whole number drops its decimals: 7.996 prints as 8, while 1.25
  // stays 1.25 and 12.34 becomes 12.3.
  if (std::fabs(value - std::round(value)) < 0.005) return fmt::format("{:.0f}", value);
  return std::fabs(value) < 10 ? fmt::format("{:.2f}", value) : fmt::format("{:.1f}", value);
}

}  // namespace

// The bounds as a reader sees them: "8-15 min" with both, "<= 90 s" with only the upper, ">= 1"
// with only the lower and no unit. No bounds give an empty text.
std::string PacingGoal::Target() const {
  if (low && high) return fmt::format("{}-{}{}", Number(*low), Number(*high), unit.empty() ? "" : " " + unit);
  if (high) return fmt::format("<= {}{}", Number(*high), unit.empty() ? "" : " " + unit);
  if (low) return fmt::format(">= {}{}", Number(*low), unit.empty() ? "" : " " + unit);
  return "";
}

// Costs are summed once here, so the area data need not outlive the constructor.
PacingRecorder::PacingRecorder(std::uint64_t seed, const std::map<int, area::AreaData>& areas) {
  report_.seed = seed;
  for (const auto& [number, data] : areas) costs_[number] = AreaCost(data);
}

// Opens area 1 at time 0 when nothing has been entered yet, so callers always get a visit to add
// to. The reference points into a vector and must not be held across a call to Enter, which may
// move its elements.
AreaPacing& PacingRecorder::Current() {
  if (report_.areas.empty()) Enter(1, 0);
  return report_.areas.back();
}

// Starts a new visit even for an area seen before, so a second pass through area 1 has its own
// totals. Entering is also what marks the visit before it as finished; the last visit of a run
// therefore stays unfinished.
void PacingRecorder::Enter(int area, double time) {
  if (!report_.areas.empty()) {
    AreaPacing& left = report_.areas.back();
    left.end = time;
    // Areas are left only through their gate.
    left.finished = true;
  }
  AreaPacing entered;
  entered.area = area;
  entered.start = time;
  entered.end = time;
  entered.cost = costs_.count(area) ? costs_.at(area) : 0;
  report_.areas.push_back(entered);
  PacingEvent event;
  event.kind = PacingEvent::Kind::area;
  event.time = time;
  event.area = area;
  report_.events.push_back(event);
}

// Stamps the event with the area of the visit in progress, overwriting what the caller put there.
// An event about the area being left must be added before Enter.
void PacingRecorder::Add(PacingEvent event) {
  event.area = Current().area;
  report_.events.push_back(std::move(event));
}

void PacingRecorder::Frame(Host& host, const std::vector<BotNote>& notes, float earned) {
  const double now = host.time().gameTime;
  const int scene = host.scene().buildIndex();
  if (scene != scene_) {
    scene_ = scene;
    // The boot scene hands over to the stored area in its first frame.
    if (scene >= 1) {
      // Closed before Enter, so that idle time spent in the old area counts there and not in the
      // new one.
      EndStretch(now);
      Enter(scene, now);
    }
  }
  // Taken after a possible Enter, which may move the visits in memory. Money earned in the frame
  // of a change therefore goes to the new area.
  AreaPacing& area = Current();
  area.earned += earned;
  // Moved forward each frame, so an unfinished visit has a usable length too.
  area.end = now;

  for (const BotNote& note : notes) {
    PacingEvent event;
    event.time = note.time;
    event.what = note.what;
    switch (note.kind) {
      // The continue goes on to the next note and skips the Add below: a look makes no event of
      // its own, though it may end a stretch that does.
      case BotNote::Kind::look: Look(host, note); continue;
      case BotNote::Kind::purchase:
        event.kind = PacingEvent::Kind::purchase;
        event.id = note.id;
        event.price = note.price;
        ++area.purchases;
        break;
      case BotNote::Kind::advert:
        // Told when the advert shows, with what it was asked for.
        lastAsked_ = note.what;
        continue;
      case BotNote::Kind::boostOffer: event.kind = PacingEvent::Kind::boostOffer; break;
    }
    Add(event);
  }

  // With another kind of advert layer the cast gives null and no advert events are recorded.
  const auto* cards = dynamic_cast<const LocalAdLayer*>(host.Find<AdLayer>());
  const bool shown = cards && cards->shown();
  // Acts only on the change from hidden to shown, so a card that stays up for many frames gives
  // one event. It runs after the notes, so an advert asked for in this same frame already has its
  // reason in lastAsked_.
  if (shown && !advertShown_) {
    PacingEvent event;
    event.kind = PacingEvent::Kind::advert;
    event.time = now;
    const bool rewarded = cards->shown()->kind == AdKind::Rewarded;
    event.what = rewarded ? "rewarded: " + (lastAsked_.empty() ? std::string("unasked") : lastAsked_) : "interstitial";
    lastAsked_.clear();
    Add(event);
  }
  advertShown_ = shown;
}

// Builds stretches out of looks. The first idle look opens one, and each further idle look charges
// the time since the look before to the cause seen now. Idle looks at 10.0, 10.25 and 10.5 and a
// busy one at 10.75 charge 0.5 s to causes and make a stretch of 0.75 s.
void PacingRecorder::Look(Host& host, const BotNote& look) {
  if (look.busy) {
    EndStretch(look.time);
  } else {
    if (stretchStart_) {
      stretchCauses_[IdleCause(host)] += look.time - lastLook_;
    } else {
      stretchStart_ = look.time;
    }
  }
  lastLook_ = look.time;
}

// Does nothing when no stretch is open, so callers need not check. A short stretch still counts
// towards the longest one, but gets no event and is not counted.
void PacingRecorder::EndStretch(double time) {
  if (!stretchStart_) return;
  const double seconds = time - *stretchStart_;
  AreaPacing& area = Current();
  area.longestIdle = std::max(area.longestIdle, seconds);
  if (seconds >= kIdleWorthNoting) {
    ++area.idleStretches;
    PacingEvent event;
    event.kind = PacingEvent::Kind::idle;
    // The event carries the start of the stretch but is added at its end, so the list is not
    // strictly in order of time.
    event.time = *stretchStart_;
    event.seconds = seconds;
    // Ties go to the first cause by name, so the report does not depend on the map's luck.
    auto top = std::max_element(stretchCauses_.begin(), stretchCauses_.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; });
    // A stretch with a single idle look has charged no time to a cause, which leaves the map
    // empty.
    event.what = top == stretchCauses_.end() ? pacing_cause::noCarOnBays : top->first;
    Add(event);
  }
  stretchStart_.reset();
  stretchCauses_.clear();
}

// The price field holds what the car pays to park here, and what was paid out in a purchase event.
void PacingRecorder::CarParked(Host& host, const CarController& car) {
  ++Current().parked;
  PacingEvent event;
  event.kind = PacingEvent::Kind::parked;
  event.time = host.time().gameTime;
  event.price = car.currentParkPrice;
  Add(event);
}

// The cause is judged from the places free at the moment of the call. If one of them suits the
// car, the lot could have served it, and the cause becomes notServedInTime.
void PacingRecorder::CarGaveUp(Host& host, const CarController& car) {
  std::string cause = WhyNotServable(car, FreePlaces(host));
  if (cause.empty()) cause = pacing_cause::notServedInTime;
  ++Current().giveUps[cause];
  PacingEvent event;
  event.kind = PacingEvent::Kind::gaveUp;
  event.time = host.time().gameTime;
  event.what = cause;
  Add(event);
}

PacingReport PacingRecorder::Finish(Host& host) {
  const double now = host.time().gameTime;
  // Must come before judging, since a stretch still open would be missing from longestIdle.
  EndStretch(now);
  Current().end = now;
  report_.gameSeconds = now;
  report_.goals = JudgePacing(report_);
  return report_;
}

// A goal whose figure could not be measured keeps an empty value, which the reports show as not
// reached.
std::vector<PacingGoal> JudgePacing(const PacingReport& report) {
  std::vector<PacingGoal> goals;
  // A free unlock is noted as a purchase at price 0 and counts here as well.
  PacingGoal first{"first purchase", std::nullopt, std::nullopt, 90, "s"};
  for (const PacingEvent& event : report.events) {
    if (event.kind == PacingEvent::Kind::purchase) {
      first.value = event.time;
      break;
    }
  }
  goals.push_back(first);

  // Only the first pass through the areas counts: after the sixth the game starts over.
  std::map<int, const AreaPacing*> firstVisit;
  // emplace leaves an existing entry alone, so the earliest visit to each area is the one kept.
  // The pointers refer to the report passed in.
  for (const AreaPacing& area : report.areas) firstVisit.emplace(area.area, &area);
  for (int number = 1; number <= area::kAreaFiles; ++number) {
    PacingGoal minutes{fmt::format("area {} minutes", number), std::nullopt, number == 1 ? 8.0 : 10.0,
                       number == 1 ? 15.0 : 25.0, "min"};
    const auto found = firstVisit.find(number);
    // The length of an unfinished visit says only when the run stopped, so it is not judged.
    if (found != firstVisit.end() && found->second->finished) minutes.value = found->second->minutes();
    goals.push_back(minutes);
  }

  // Unlike the goals by area, this one covers repeated and unfinished visits too.
  double longest = 0;
  for (const AreaPacing& area : report.areas) longest = std::max(longest, area.longestIdle);
  goals.push_back({"longest stretch with nothing to do", longest, std::nullopt, 30.0, "s"});

  // Income must grow at least as fast as what an area costs, or each area takes longer.
  for (int number = 2; number <= area::kAreaFiles; ++number) {
    PacingGoal growth{fmt::format("area {} income growth / price growth", number), std::nullopt, 1.0, std::nullopt,
                      ""};
    const auto before = firstVisit.find(number - 1);
    const auto now = firstVisit.find(number);
    if (before != firstVisit.end() && now != firstVisit.end() && before->second->finished && now->second->finished &&
        before->second->moneyPerMinute() > 0 && before->second->cost > 0) {
      // Growth of income divided by growth of cost. Income from 100 to 150 a minute is 1.5, cost
      // from 1000 to 1200 is 1.2, and 1.5 / 1.2 = 1.25 meets the bound of 1. The checks above keep
      // the earlier area's figures from being zero divisors.
      growth.value = (now->second->moneyPerMinute() / before->second->moneyPerMinute()) /
                     (now->second->cost / before->second->cost);
    }
    goals.push_back(growth);
  }
  return goals;
}

// Writes each event with only the fields its kind uses. The text of idle and gave up events goes
// under "cause", that of the others under "what"; ReadReportJson folds both back into one field.
std::string ReportJson(const PacingReport& report) {
  Json root;
  root["seed"] = report.seed;
  root["gameSeconds"] = report.gameSeconds;
  Json& events = root["events"] = Json::array();
  for (const PacingEvent& event : report.events) {
    Json line{{"time", event.time}, {"kind", kKinds[static_cast<int>(event.kind)]}, {"area", event.area}};
    switch (event.kind) {
      case PacingEvent::Kind::purchase:
        line["what"] = event.what;
        line["id"] = event.id;
        line["price"] = event.price;
        break;
      case PacingEvent::Kind::parked: line["price"] = event.price; break;
      case PacingEvent::Kind::idle:
        line["cause"] = event.what;
        line["seconds"] = event.seconds;
        break;
      case PacingEvent::Kind::gaveUp: line["cause"] = event.what; break;
      case PacingEvent::Kind::advert:
      case PacingEvent::Kind::boostOffer: line["what"] = event.what; break;
      case PacingEvent::Kind::area: break;
    }
    events.push_back(std::move(line));
  }
  Json& areas = root["areas"] = Json::array();
  for (const AreaPacing& area : report.areas) {
    // Minutes and money per minute are worked out from the other fields for whoever reads the
    // file; ReadReportJson ignores them.
    areas.push_back({{"area", area.area},
                     {"start", area.start},
                     {"end", area.end},
                     {"finished", area.finished},
                     {"minutes", area.minutes()},
                     {"cost", area.cost},
                     {"earned", area.earned},
                     {"moneyPerMinute", area.moneyPerMinute()},
                     {"purchases", area.purchases},
                     {"parked", area.parked},
                     {"idleStretches", area.idleStretches},
                     {"longestIdle", area.longestIdle},
                     {"giveUps", area.giveUps}});
  }
  Json& goals = root["goals"] = Json::array();
  for (const PacingGoal& goal : report.goals) {
    Json line{{"goal", goal.name}, {"target", goal.Target()}, {"unit", goal.unit}, {"met", goal.met()}};
    // A missing value or bound is written as null, so the key is there for the reader, which
    // requires it.
    line["value"] = goal.value ? Json(*goal.value) : Json(nullptr);
    line["low"] = goal.low ? Json(*goal.low) : Json(nullptr);
    line["high"] = goal.high ? Json(*goal.high) : Json(nullptr);
    goals.push_back(std::move(line));
  }
  return root.dump(1) + "\n";
}

// Keys read with at() must be present, and a missing key, a wrong type or broken JSON ends in a
// runtime_error. Goals are taken as stored and not judged again, so a saved report keeps the
// bounds it was judged by.
PacingReport ReadReportJson(const std::string& text) {
  try {
    const Json root = Json::parse(text);
    PacingReport report;
    report.seed = root.at("seed").get<std::uint64_t>();
    report.gameSeconds = root.at("gameSeconds").get<double>();
    for (const Json& line : root.at("events")) {
      PacingEvent event;
      event.time = line.at("time").get<double>();
      event.kind = KindNamed(line.at("kind").get<std::string>());
      event.area = line.at("area").get<int>();
      // These four fields depend on the kind of event, so their absence is normal and gives the
      // default.
      event.what = line.value("what", line.value("cause", std::string()));
      event.id = line.value("id", 0);
      event.price = line.value("price", 0.0f);
      event.seconds = line.value("seconds", 0.0);
      report.events.push_back(std::move(event));
    }
    for (const Json& line : root.at("areas")) {
      AreaPacing area;
      area.area = line.at("area").get<int>();
      area.start = line.at("start").get<double>();
      area.end = line.at("end").get<double>();
      area.finished = line.at("finished").get<bool>();
      area.cost = line.at("cost").get<float>();
      area.earned = line.at("earned").get<double>();
      area.purchases = line.at("purchases").get<int>();
      area.parked = line.at("parked").get<int>();
      area.idleStretches = line.at("idleStretches").get<int>();
      area.longestIdle = line.at("longestIdle").get<double>();
      area.giveUps = line.at("giveUps").get<std::map<std::string, int>>();
      report.areas.push_back(std::move(area));
    }
    for (const Json& line : root.at("goals")) {
      PacingGoal goal;
      goal.name = line.at("goal").get<std::string>();
      goal.unit = line.at("unit").get<std::string>();
      if (!line.at("value").is_null()) goal.value = line.at("value").get<double>();
      if (!line.at("low").is_null()) goal.low = line.at("low").get<double>();
      if (!line.at("high").is_null()) goal.high = line.at("high").get<double>();
      report.goals.push_back(std::move(goal));
    }
    return report;
  } catch (const Json::exception& e) {
    throw std::runtime_error(fmt::format("not a pacing report: {}", e.what()));
  }
}

std::string ReportText(const PacingReport& report) {
  std::string text = fmt::format("pacing report, seed {}, {} of game time\n", report.seed, Clock(report.gameSeconds));
  // Appends to the string itself, so writes through it and plain += can be mixed freely.
  auto out = std::back_inserter(text);
  fmt::format_to(out, "{:<5} {:>8} {:>9} {:>8} {:>10} {:>7} {:>6} {:>8}  {}\n", "area", "minutes", "money/min", "cost",
                 "purchases", "parked", "idle", "longest", "gave up");
  for (const AreaPacing& area : report.areas) {
    std::string giveUps;
    for (const auto& [cause, count] : area.giveUps) giveUps += fmt::format("{}{} {}", giveUps.empty() ? "" : ", ", count, cause);
    // A plus after the minutes marks a visit that was not finished, as in 12.3+, where the real
    // length would be greater.
    fmt::format_to(out, "{:<5} {:>7.1f}{} {:>9.0f} {:>8.0f} {:>10} {:>7} {:>6} {:>7.1f}s  {}\n", area.area,
                   area.minutes(), area.finished ? ' ' : '+', area.moneyPerMinute(), area.cost, area.purchases,
                   area.parked, area.idleStretches, area.longestIdle, giveUps.empty() ? "-" : giveUps);
  }
  text += "goals:\n";
  for (const PacingGoal& goal : report.goals) {
    fmt::format_to(out, "  {:<40} {:>10} {:>12}  {}\n", goal.name, goal.value ? Number(*goal.value) : "not reached",
                   goal.Target(), goal.value ? (goal.met() ? "met" : "MISSED") : "-");
  }
  bool header = false;
  for (const PacingEvent& event : report.events) {
    if (event.kind != PacingEvent::Kind::idle) continue;
    // The heading waits for the first idle event, so a run without one has no empty section.
    if (!header) text += "stretches with nothing to do:\n";
    header = true;
    fmt::format_to(out, "  {} area {} {:.1f} s: {}\n", Clock(event.time), event.area, event.seconds, event.what);
  }
  return text;
}

// Merges the reports by the name of each figure. Rows keep the order in which their names first
// appear: goals first, then the figures by area.
std::string PacingTable(const std::vector<PacingReport>& reports) {
  struct Row {
    std::string name;
    std::vector<double> values;
    const PacingGoal* goal = nullptr;  // the goal's bounds, from the first report that has it
    int missed = 0;
  };
  std::vector<Row> rows;
  // Finds the row by name or adds it. Adding may move the others, so a returned reference is good
  // only until the next call.
  auto row = [&](const std::string& name) -> Row& {
    for (Row& r : rows) {
      if (r.name == name) return r;
    }
    rows.push_back({name, {}, nullptr, 0});
    return rows.back();
  };
  for (const PacingReport& report : reports) {
    for (const PacingGoal& goal : report.goals) {
      Row& r = row(goal.name);
      if (!r.goal) r.goal = &goal;
      // A seed that did not reach the goal adds no number, so minimum, median and maximum cover
      // only those that did. The seeds column shows how many, such as 3/5.
      if (goal.value) r.values.push_back(*goal.value);
      if (!goal.met()) ++r.missed;
    }
  }
  for (const PacingReport& report : reports) {
    std::map<int, bool> seen;
    for (const AreaPacing& area : report.areas) {
      // Takes the first finished visit to each area, so one report adds at most one value to a row
      // however often the game starts over.
      if (seen[area.area] || !area.finished) continue;
      seen[area.area] = true;
      row(fmt::format("area {} money per minute", area.area)).values.push_back(area.moneyPerMinute());
      row(fmt::format("area {} stretches of {}+ s", area.area, Number(kIdleWorthNoting))).values.push_back(area.idleStretches);
      int giveUps = 0;
      for (const auto& [cause, count] : area.giveUps) giveUps += count;
      row(fmt::format("area {} cars that gave up", area.area)).values.push_back(giveUps);
    }
  }

  std::string text = fmt::format("{} seed(s)\n", reports.size());
  auto out = std::back_inserter(text);
  fmt::format_to(out, "{:<40} {:>8} {:>8} {:>8} {:>7} {:>12}  {}\n", "figure", "min", "median", "max", "seeds", "goal",
                 "");
  for (const Row& r : rows) {
    const bool any = !r.values.empty();
    // For an empty row both iterators are the end and must not be read; the checks of any below
    // print a dash instead.
    const auto [low, high] = any ? std::minmax_element(r.values.begin(), r.values.end())
                                 : std::pair{r.values.end(), r.values.end()};
    std::string verdict;
    // Rows without a goal are plain figures and keep an empty verdict.
    if (r.goal) verdict = r.missed == 0 ? "met" : fmt::format("MISSED by {} seed(s)", r.missed);
    fmt::format_to(out, "{:<40} {:>8} {:>8} {:>8} {:>3}/{:<3} {:>12}  {}\n", r.name, any ? Number(*low) : "-",
                   any ? Number(Median(r.values)) : "-", any ? Number(*high) : "-", r.values.size(), reports.size(),
                   r.goal ? r.goal->Target() : "", verdict);
  }
  return text;
}

}  // namespace parklot
