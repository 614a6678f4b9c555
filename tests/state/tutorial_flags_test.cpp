/*
 * Checks the two flags for completed tutorials, whose static accessors read and write the
 * preferences of the running host. Each test therefore launches a host first and holds it while it
 * uses them. A table pairs each flag's key with its accessors, so one loop covers both flags. The
 * restart test uses a preferences file and two hosts in turn instead.
 */
#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "presentation/tutorial.h"
#include "state/preference_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace parklot {
namespace {

namespace keys = preference_keys;

// Having the key beside the accessors lets a test set the stored value behind their back, or look
// at what they stored.
struct Flag {
  const char* name;
  std::string_view key;
  std::function<bool()> read;
  std::function<void(bool)> write;
};

const Flag kFlags[] = {
    {"IsTutorialCompleted", keys::TutorialCompleted, &Tutorial::IsTutorialCompleted,
     &Tutorial::SetIsTutorialCompleted},
    {"IsPurchaseTutorialCompleted", keys::PurchaseTutorialCompleted, &Tutorial::IsPurchaseTutorialCompleted,
     &Tutorial::SetIsPurchaseTutorialCompleted},
};

class TutorialFlagsTest : public ::testing::Test {
 protected:
  TutorialFlagsTest() {
    ResetRunStatics();
    log::SetEcho(false);
  }
  // The hosts are locals of the test bodies, so they are gone by the time this reset runs.
  ~TutorialFlagsTest() override { ResetRunStatics(); }

  // The caller has to hold the returned host for as long as it uses the flags. No scene is
  // registered, as the flags need only the preferences.
  static std::unique_ptr<Host> Launch(std::shared_ptr<Preferences> store) {
    Host::Config config;
    config.preferences = std::move(store);
    return std::make_unique<Host>(config);
  }
};

TEST_F(TutorialFlagsTest, FreshInstallBothFalse) {
  auto host = Launch(MakeMemoryPreferences());
  for (const auto& flag : kFlags) EXPECT_FALSE(flag.read()) << flag.name;
}

TEST_F(TutorialFlagsTest, TrueOnlyForAStoredOne) {
  auto host = Launch(MakeMemoryPreferences());
  struct Case {
    int stored;
    bool expected;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}};
  for (const auto& flag : kFlags) {
    for (const auto& c : cases) {
      // Goes to the store directly, because the setters write only 1 or 0 and could not produce 2
      // or -1.
      host->preferences().SetInt(flag.key, c.stored);
      EXPECT_EQ(flag.read(), c.expected) << flag.name << " stored " << c.stored;
    }
  }
}

TEST_F(TutorialFlagsTest, WritesStoreOneOrZeroAndReadBackAtOnce) {
  auto host = Launch(MakeMemoryPreferences());
  for (const auto& flag : kFlags) {
    flag.write(true);
    EXPECT_TRUE(flag.read()) << flag.name;
    // The setters do not store -5, so a key that was never written shows up as -5.
    EXPECT_EQ(host->preferences().GetInt(flag.key, -5), 1) << flag.name;
    flag.write(false);
    EXPECT_FALSE(flag.read()) << flag.name;
    EXPECT_EQ(host->preferences().GetInt(flag.key, -5), 0) << flag.name;
  }
}

TEST_F(TutorialFlagsTest, SurviveARestartOfTheApp) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "parklot_tutorial_flags";
  // A flag left here by an earlier run would break the check that the other flag is still false.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto file = folder / "prefs.db";
  {
    // The host is destroyed at the end of this block, and the next one opens the same path anew,
    // so the flag has to come through the file.
    auto host = Launch(OpenPreferencesFile(file));
    Tutorial::SetIsPurchaseTutorialCompleted(true);
  }
  {
    auto host = Launch(OpenPreferencesFile(file));
    EXPECT_TRUE(Tutorial::IsPurchaseTutorialCompleted());
    EXPECT_FALSE(Tutorial::IsTutorialCompleted());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace parklot
