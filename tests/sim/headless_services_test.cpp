/*
 * Sends 10,000 sounds and pulses through the headless services without running a frame, and checks
 * that the totals count them all while the lists stay short.
 */
#include "sim/headless_services.h"

#include "platform/fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace parklot {
namespace {

// Hours of headless play must not grow the record of sounds and pulses with them.
TEST(HeadlessServicesTest, SoundsAndPulsesAreCountedAndOnlyTheNewestKept) {
  testing::HostFixture f;
  const HeadlessServices services = ProvideHeadlessServices(*f.host);
  for (int i = 0; i < 10'000; ++i) {
    services.audio->PlayOneShot("Main", "clip " + std::to_string(i));
    services.haptics->Play(i % 2 ? HapticPattern::Success : HapticPattern::Failure);
  }
  EXPECT_EQ(services.audio->started, 10'000);
  EXPECT_EQ(services.haptics->pulses, 10'000);
  ASSERT_LE(services.audio->played.size(), 100u);
  ASSERT_LE(services.haptics->played.size(), 100u);
  // front() and back() need an entry, so an empty list ends the test here.
  ASSERT_FALSE(services.audio->played.empty());
  EXPECT_EQ(services.audio->played.back().clip, "clip 9999");
  // Ties the oldest entry to the list's length: with 100 kept it must be clip 9900, with 60 clip
  // 9940.
  EXPECT_EQ(services.audio->played.front().clip,
            "clip " + std::to_string(10'000 - services.audio->played.size()));
  EXPECT_EQ(services.haptics->played.back(), HapticPattern::Success);
}

}  // namespace
}  // namespace parklot
