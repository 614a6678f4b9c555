// The parsers of stored values on any text. A stored time is read back exactly when it is a
// decimal integer within 64 bits (an optional leading '-', then digits), and then it writes
// back as text that reads as the same time; any other text reads as 0 through the store.

#include "fuzz_check.h"

#include "platform/preferences.h"
#include "state/stored_values.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Whether `text` is a decimal integer that fits a signed 64-bit count, worked out digit by
// digit rather than with the parser under test.
bool IsTickCount(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return false;
  const std::uint64_t limit = std::uint64_t{std::numeric_limits<std::int64_t>::max()} + (negative ? 1 : 0);
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parklot;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const auto ticks = ParseTicks(text);
  FUZZ_REQUIRE(ticks.has_value() == IsTickCount(text));
  if (ticks) FUZZ_REQUIRE(ParseTicks(FormatTicks(*ticks)) == ticks);

  static const auto preferences = MakeMemoryPreferences();
  preferences->SetString("Stored", text);
  FUZZ_REQUIRE(ReadStoredTicks(*preferences, "Stored") == ticks.value_or(0));
  return 0;
}
