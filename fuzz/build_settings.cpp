// The build settings on any text. Whatever the text, parsing neither crashes nor throws, and
// gives either settings or one error naming the source; settings it gives hold every value
// in its format, since the ad layer and the attribution service take them as they are.

#include "fuzz_check.h"

#include "platform/build_settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool Made(const std::string& text, std::size_t min, std::size_t max, bool (*allowed)(char)) {
  return text.size() >= min && text.size() <= max && std::all_of(text.begin(), text.end(), allowed);
}
bool LowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool LowerAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }
bool Printable(char c) { return c >= 0x20 && c <= 0x7e; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parklot;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const BuildSettingsLoad load = ParseBuildSettings(text, "fuzz.json");
  FUZZ_REQUIRE(load.settings.has_value() == load.error.empty());
  if (!load.settings) {
    FUZZ_REQUIRE(load.error.rfind("build settings fuzz.json: ", 0) == 0);
    return 0;
  }
  const BuildSettings& s = *load.settings;
  FUZZ_REQUIRE(Made(s.adAppKey, 9, 9, LowerHex));
  for (const std::string* unit : {&s.bannerAdUnit, &s.interstitialAdUnit, &s.rewardedVideoAdUnit,
                                  &s.rewardedRichMediaAdUnit}) {
    FUZZ_REQUIRE(Made(*unit, 32, 32, LowerHex));
  }
  for (const std::string& token : s.attributionTokens) FUZZ_REQUIRE(Made(token, 6, 6, LowerAlnum));
  FUZZ_REQUIRE(Made(s.mediationPlatform, 1, 64, Printable));
  FUZZ_REQUIRE(s.mediationPlatform.front() != ' ' && s.mediationPlatform.back() != ' ');
  return 0;
}
