#pragma once
// What the games that record and replay share: the state a run is judged by, fingerprints of
// the data it was started with, and the tuning text it read.

#include "platform/host.h"
#include "platform/recording.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace parklot {

// The progress store, what the current area has bought and every car of its pool as it
// stands, written out exactly (floats by their bits).
std::string GameStateText(Host& host);
std::uint64_t GameStateHash(Host& host);

// Hashes of the area files in `areas` and of the shipped build settings, by name.
std::vector<RecordedFingerprint> DataFingerprints(const std::filesystem::path& areas);

// The text this host's tuning service reads from: none when it has no save folder (and so no
// tuning service); an empty object for a tuning file that is missing or cannot be read, as
// every tuned value then keeps its default.
std::optional<std::string> TuningText(const Host& host);

// A replay's tuning service, reading the text a recording kept; none leaves the host without.
void ProvideRecordedTuning(Host& host, const std::optional<std::string>& text);

}  // namespace parklot
