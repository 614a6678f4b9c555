/*
 * Checks the generated sound clips as plain sample data, with no audio device: their length,
 * loudness, quiet ends and differences from one another. The music is also measured for its loop
 * and its level against an effect, and the WAV wrapper is read back byte by byte.
 */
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
      {area::clips::kCoin, 0.1f, 0.2f},          {area::clips::kVipReward, 0.5f, 1.0f},
      {area::clips::kLevelUp, 1.0f, 1.5f},
  };
  // The set keeps one copy of equal sample lists, so its size matches the table only when no two
  // clips are identical.
  std::set<std::vector<std::int16_t>> distinct;
  for (const auto& c : cases) {
    const auto samples = Synthesise(c.clip);
    const float seconds = static_cast<float>(samples.size()) / kSynthRate;
    EXPECT_GE(seconds, c.minSeconds) << c.clip;
    EXPECT_LE(seconds, c.maxSeconds) << c.clip;
    int peak = 0;
    // Widening to int first matters for -32768, whose positive value does not fit in 16 bits.
    for (auto s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 32767 * 0.3) << c.clip << " is too quiet";
    EXPECT_LE(peak, 32767 * 0.7) << c.clip << " leaves no headroom for overlapping sounds";
    // The ends fade, so starting and stopping never clicks.
    EXPECT_LT(std::abs(static_cast<int>(samples.front())), 600) << c.clip;
    EXPECT_LT(std::abs(static_cast<int>(samples.back())), 600) << c.clip;
    distinct.insert(samples);
  }
  EXPECT_EQ(distinct.size(), std::size(cases)) << "every clip sounds different";
  // Compares counts only: a clip added to kAll without a row in the table fails here.
  EXPECT_EQ(std::size(cases), area::clips::kAll.size()) << "every clip the scene names is made";
}

// Root mean square, a measure of loudness over the whole clip. The sum is a double because two
// full-scale squares already exceed an int; an empty list would divide zero by zero.
double Rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (auto s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(SoundSynth, AVipRewardSoundsBiggerThanACoin) {
  const auto coin = Synthesise(area::clips::kCoin);
  const auto vip = Synthesise(area::clips::kVipReward);
  EXPECT_GT(vip.size(), 3 * coin.size());
  EXPECT_GT(*std::max_element(vip.begin(), vip.end()), *std::max_element(coin.begin(), coin.end()));
}

TEST(SoundSynth, TheMusicIsEightBarsThatLoopWithoutASeamWellUnderTheEffects) {
  const auto music = Synthesise(area::clips::kMusic);
  // At 104 beats a minute a bar of four beats lasts 4 * 60 / 104 = 2.308 seconds, so eight bars
  // are about 18.46 seconds.
  const double bars = static_cast<double>(music.size()) / kSynthRate / (4 * 60.0 / 104);
  EXPECT_NEAR(bars, 8, 1e-3);
  // The step from the last sample back to the first is no bigger than the track's own steps.
  int largest_step = 0;
  for (std::size_t i = 1; i < music.size(); ++i) largest_step = std::max(largest_step, std::abs(music[i] - music[i - 1]));
  EXPECT_LE(std::abs(music.front() - music.back()), largest_step);
  // 12 to 18 dB quieter than the effects, measured as the loudness of what sounds.
  const double effects = Rms(Synthesise(area::clips::kCashRegister));
  // In amplitude, 12 dB is a ratio of about 4 and 18 dB one of about 8.
  const double db = 20 * std::log10(effects / Rms(music));
  EXPECT_GE(db, 12) << "the music would cover the effects";
  EXPECT_LE(db, 18) << "the music would be lost under them";
}

TEST(SoundSynth, AnUnknownClipIsSilence) { EXPECT_TRUE(Synthesise("trumpet").empty()); }

TEST(SoundSynth, WavFileHeaderDescribesTheSamples) {
  const std::vector<std::int16_t> samples{0, 1000, -1000, 32767};
  const auto wav = WavFile(samples);
  ASSERT_EQ(wav.size(), 44u + samples.size() * 2);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
  auto u32 = [&](std::size_t at) {
    // WAV numbers are stored with the lowest byte first, so they are put together by shifts,
    // whatever the byte order of the machine.
    return static_cast<std::uint32_t>(wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24);
  };
  // The RIFF size leaves out its own first 8 bytes: four samples make 44 + 8 = 52 bytes, so 44 is
  // stored.
  EXPECT_EQ(u32(4), wav.size() - 8);
  EXPECT_EQ(u32(24), static_cast<std::uint32_t>(kSynthRate));
  EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
  EXPECT_EQ(u32(40), samples.size() * 2);
  // The second sample starts 2 bytes into the data. 1000 is 0x03E8, so 0xE8 comes before 0x03.
  EXPECT_EQ(wav[44 + 2], 1000 & 0xFF);
  EXPECT_EQ(wav[44 + 3], 1000 >> 8);
}

}  // namespace
}  // namespace parklot::app
