#include "sound_synth.h"

#include "scenes/sound_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace parklot::app {
namespace {

struct ClipCase {
  std::string_view clip;
  float minSeconds;
  float maxSeconds;
};

TEST(SoundSynth, EveryClipIsAudibleAndAboutAsLongAsItShouldBe) {
  const ClipCase cases[] = {
      {area::clips::kCashRegister, 0.5f, 1.2f}, {area::clips::kCarParked, 0.3f, 0.8f},
      {area::clips::kCarSelect, 0.05f, 0.25f},  {area::clips::kParkSelect, 0.15f, 0.5f},
      {area::clips::kParkSelectWrong, 0.2f, 0.6f}, {area::clips::kHorn, 0.2f, 0.8f},
  };
  std::set<std::vector<std::int16_t>> distinct;
  for (const auto& c : cases) {
    const auto samples = Synthesise(c.clip);
    const float seconds = static_cast<float>(samples.size()) / kSynthRate;
    EXPECT_GE(seconds, c.minSeconds) << c.clip;
    EXPECT_LE(seconds, c.maxSeconds) << c.clip;
    int peak = 0;
    for (auto s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 32767 * 0.3) << c.clip << " is too quiet";
    EXPECT_LE(peak, 32767 * 0.7) << c.clip << " leaves no headroom for overlapping sounds";
    // The ends fade, so starting and stopping never clicks.
    EXPECT_LT(std::abs(static_cast<int>(samples.front())), 600) << c.clip;
    EXPECT_LT(std::abs(static_cast<int>(samples.back())), 600) << c.clip;
    distinct.insert(samples);
  }
  EXPECT_EQ(distinct.size(), std::size(cases)) << "every clip sounds different";
  EXPECT_EQ(std::size(cases), area::clips::kAll.size()) << "every clip the scene names is made";
}

TEST(SoundSynth, AnUnknownClipIsSilence) { EXPECT_TRUE(Synthesise("trumpet").empty()); }

TEST(SoundSynth, WavFileHeaderDescribesTheSamples) {
  const std::vector<std::int16_t> samples{0, 1000, -1000, 32767};
  const auto wav = WavFile(samples);
  ASSERT_EQ(wav.size(), 44u + samples.size() * 2);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24);
  };
  EXPECT_EQ(u32(4), wav.size() - 8);
  EXPECT_EQ(u32(24), static_cast<std::uint32_t>(kSynthRate));
  EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
  EXPECT_EQ(u32(40), samples.size() * 2);
  EXPECT_EQ(wav[44 + 2], 1000 & 0xFF);
  EXPECT_EQ(wav[44 + 3], 1000 >> 8);
}

}  // namespace
}  // namespace parklot::app
