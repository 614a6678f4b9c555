/*
 * Reduces a running game and its input files to text and hashes that a recording and its replay
 * can compare. GameStateText writes the stored progress, then slots, bays and pooled cars, and
 * GameStateHash hashes that text. DataFingerprints hashes the data files a run depends on.
 * TuningText and ProvideRecordedTuning are two ends of one path: the first reads the tuning to be
 * kept, the second serves it to another host.
 */
#include "scenes/recorded_run.h"

#include "economy/unlockable_slot.h"
#include "parking/car_controller.h"
#include "parking/car_pool.h"
#include "parking/car_standing_point.h"
#include "platform/build_settings.h"
#include "platform/data_file.h"
#include "platform/fnv_hash.h"
#include "platform/services/remote_config_file.h"
#include "scenes/area_data.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"

#include <fmt/format.h>

#include <bit>
#include <iterator>
#include <memory>

namespace parklot {
namespace {

namespace keys = preference_keys;

// Decimal output could round two different floats to the same text; their bits cannot be confused.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// A file's bytes, or its absence, as part of a hash.
std::uint64_t HashFile(const std::filesystem::path& file, std::uint64_t hash) {
  // A missing file hashes as "-" and an empty one as "0:", so the two differ. The length in front
  // keeps neighbouring files apart when hashes are chained: "ab" then "c" gives "2:ab1:c", "a"
  // then "bc" gives "1:a2:bc".
  const DataFileText read = ReadDataFile(file);
  if (read.outcome != DataFileText::Outcome::Read) return Fnv1a64("-", hash);
  return Fnv1a64(read.text, Fnv1a64(fmt::format("{}:", read.text.size()), hash));
}

}  // namespace

// Objects are written in the order FindAll and the pool give them, so equal texts need equal order
// as well as equal values. Changing the format changes every hash made from it.
std::string GameStateText(Host& host) {
  const Preferences& store = host.preferences();
  std::string text;
  auto out = std::back_inserter(text);
  fmt::format_to(out, "{} {:x} {:x} {} {} {} {} {} {}|", host.scene().buildIndex(),
                 Bits(store.GetFloat(keys::Money, 0)), Bits(store.GetFloat(keys::Experience, 0)),
                 store.GetInt(keys::Level, 0), store.GetInt(keys::Area, 0), store.GetInt(keys::PlayedLevel, 0),
                 store.GetInt(keys::UnlockedSlotCount, 0), store.GetInt(keys::TutorialCompleted, 0),
                 store.GetInt(keys::PurchaseTutorialCompleted, 0));
  for (const UnlockableSlot* slot : host.scene().FindAll<UnlockableSlot>()) {
    fmt::format_to(out, "s{}:{} ", slot->id, slot->Purchased());
  }
  for (const CarStandingPoint* bay : host.scene().FindAll<CarStandingPoint>()) {
    fmt::format_to(out, "b{}:{}:{} ", bay->lineId, bay->Purchased(), bay->full);
  }
  // Without a pool the car section is simply absent. Inactive cars are written too, with their
  // active flag first.
  if (CarPool::instance) {
    for (const CarController* car : CarPool::instance->pool) {
      const glm::vec3 at = car->gameObject().position();
      fmt::format_to(out, "c{}:{}:{:x},{:x},{:x}:{}{}{}{}{}:{}:{}:{:x} ", car->gameObject().activeSelf(),
                     static_cast<int>(car->state), Bits(at.x), Bits(at.y), Bits(at.z), car->isVip, car->disabledPerson,
                     car->needGas, car->electricVehicle, car->showOrder, static_cast<int>(car->sideOrder),
                     car->rowOrder, Bits(car->currentParkPrice));
    }
  }
  return text;
}

std::uint64_t GameStateHash(Host& host) { return Fnv1a64(GameStateText(host)); }

std::vector<RecordedFingerprint> DataFingerprints(const std::filesystem::path& areas) {
  std::uint64_t area_hash = kFnv64Start;
  // Each file's hash seeds the next, so one number covers all the area files and depends on their
  // order.
  for (int number = 1; number <= area::kAreaFiles; ++number) {
    area_hash = HashFile(areas / fmt::format("area{}.json", number), area_hash);
  }
  return {{"area data", area_hash}, {"build settings", HashFile(ShippedBuildSettingsFile(), kFnv64Start)}};
}

std::optional<std::string> TuningText(const Host& host) {
  if (host.saveFolder().empty()) return std::nullopt;
  DataFileText read = ReadDataFile(TuningFileIn(host.saveFolder()));
  if (read.outcome != DataFileText::Outcome::Read) return std::string("{}");
  return std::move(read.text);
}

void ProvideRecordedTuning(Host& host, const std::optional<std::string>& text) {
  if (!text) return;
  host.Provide<RemoteConfigService>(
      std::make_shared<RemoteConfigFile>("the recording's tuning", *text, RemoteVariables::Keys()));
}

}  // namespace parklot
