// A save in trouble, case by case: what the one line says, where the files end up, and what
// the run and the next start find. Each case opens the save in a child process, which runs as
// an unprivileged user when the tests run as root, so that file permissions hold.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/full_disk.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/preferences_test_support.h"

namespace parklot {
namespace {

using namespace prefs_test;

constexpr uid_t kNobody = 65534;
constexpr float kProgress = 120;

// Files beside the save whose names say why they were set aside.
std::set<std::string> SetAside(const fs::path& save) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(save.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(save.filename().string() + ".")) found.insert(name);
  }
  return found;
}

void Own(const fs::path& path, uid_t user, mode_t mode) {
  if (geteuid() == 0 && chown(path.c_str(), user, user) != 0) throw std::runtime_error("chown failed");
  if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod failed");
}

// Leaves a log of a save other than `save` beside it: another save's first commits, its
// process killed before they were folded into its file.
void LeaveAnotherSavesLog(const fs::path& save) {
  const fs::path other = save.parent_path() / "other" / "progress.sqlite";
  const pid_t child = fork();
  if (child == 0) {
    auto prefs = OpenPreferencesFile(other);
    prefs->SetInt("Level", 3);
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::copy_file(other.string() + "-wal", save.string() + "-wal");
}

// What the child saw.
struct ChildRun {
  std::vector<std::string> errors;
  std::vector<std::string> infos;
  float money = -1;
};

struct Case {
  const char* name;
  void (*damage)(const fs::path& save);
  bool diskFull;
  const char* line;  // in the one error line
  enum Files { InPlace, MovedAside, KeptAsideWithItsLog } files;
  bool runSeesProgress;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"read-only save", [](const fs::path& save) { Own(save, 0, 0444); }, false, "the save file is read-only",
     Case::InPlace, true},
    {"read-only folder",
     [](const fs::path& save) {
       Own(save, kNobody, 0644);
       Own(save.parent_path(), 0, 0555);
     },
     false, "the save folder is read-only", Case::InPlace, true},
    {"full disk", [](const fs::path&) {}, true, "the disk is full", Case::InPlace, true},
    {"log of another save beside it", LeaveAnotherSavesLog, false, "belongs to another save",
     Case::KeptAsideWithItsLog, true},
    {"not a database", [](const fs::path& save) { WriteBytes(save, "not a save at all, just words"); }, false,
     "it is not an SQLite database", Case::MovedAside, false},
};

class SaveDamageTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    log::SetEcho(false);
    fs::create_directories(save_.parent_path());
    Own(folder_.path(), kNobody, 0755);
    Own(save_.parent_path(), kNobody, 0755);
    OpenPreferencesFile(save_)->SetFloat("Money", kProgress);
    Own(save_, kNobody, 0644);
    log::TakeLines();
  }
  void TearDown() override {
    // Give the folders back so the temporary folder can go.
    chmod(save_.parent_path().c_str(), 0755);
  }

  // Opens the save as the player would, reads the progress and makes one change.
  ChildRun PlayInChild(bool disk_full) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
      FullDisk disk;
      FullDisk::full = disk_full;
      log::TakeLines();
      std::string report;
      {
        auto prefs = OpenPreferencesFile(save_);
        report += fmt::format("M {}\n", prefs->GetFloat("Money", -1));
        prefs->SetFloat("Money", kProgress + 5);
        prefs->SetInt("Level", 1);
      }
      report += TakeLinesAsText();
      if (write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(3);
      _exit(0);
    }
    close(fds[1]);
    const std::string report = ReadToEnd(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ChildRun run;
    std::size_t start = 0;
    for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = report.substr(start, end - start);
      if (line.starts_with("M ")) run.money = std::stof(line.substr(2));
      if (line.starts_with("E ")) run.errors.push_back(line.substr(2));
      if (line.starts_with("I ")) run.infos.push_back(line.substr(2));
    }
    return run;
  }

  TempFolder folder_;
  fs::path save_ = folder_.path() / "save" / "progress.sqlite";
};

TEST_P(SaveDamageTest, SaysSoInOneLineAndLosesNothing) {
  const Case& c = GetParam();
  c.damage(save_);
  const std::string bytes = ReadBytes(save_);
  const ChildRun run = PlayInChild(c.diskFull);

  ASSERT_EQ(run.errors.size(), 1u) << ::testing::PrintToString(run.errors);
  EXPECT_NE(run.errors[0].find(c.line), std::string::npos) << run.errors[0];
  EXPECT_NE(run.errors[0].find(save_.string()), std::string::npos) << run.errors[0];
  EXPECT_TRUE(run.infos.empty()) << ::testing::PrintToString(run.infos);
  EXPECT_EQ(run.money, c.runSeesProgress ? kProgress : -1) << "what the run started from";

  const std::set<std::string> aside = SetAside(save_);
  switch (c.files) {
    case Case::InPlace:
      EXPECT_TRUE(aside.empty()) << ::testing::PrintToString(aside);
      EXPECT_TRUE(ReadBytes(save_) == bytes) << "the save is left as it was";
      break;
    case Case::MovedAside:
      ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(aside);
      EXPECT_TRUE(ReadBytes(save_.parent_path() / *aside.begin()) == bytes);
      break;
    case Case::KeptAsideWithItsLog: {
      ASSERT_EQ(aside.size(), 2u) << ::testing::PrintToString(aside);
      const std::string kept = *aside.begin();
      EXPECT_EQ(*aside.rbegin(), kept + "-wal");
      EXPECT_TRUE(ReadBytes(save_.parent_path() / kept) == bytes) << "the save as it was found";
      break;
    }
  }

  // The next start, with the trouble gone, finds the progress that was there.
  chmod(save_.parent_path().c_str(), 0755);
  chmod(save_.c_str(), 0644);
  auto next = OpenPreferencesFile(save_);
  const bool wrote = c.files != Case::InPlace;
  EXPECT_EQ(next->GetFloat("Money", -1), wrote ? kProgress + 5 : kProgress);
  EXPECT_EQ(next->HasKey("Level"), wrote);
  EXPECT_TRUE(ErrorLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveDamageTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (ch == ' ' || ch == '-') ch = '_';
  }
  return name;
});

// Past the store's checkpoints a log begins afresh; it must still carry the save's identity,
// so that its own save takes it back after a kill and another save sets it aside.
TEST(SaveLogIdentityTest, ALogAfterCheckpointsStillNamesItsSave) {
  log::SetEcho(false);
  TempFolder folder;
  const fs::path own = folder.path() / "own" / "progress.sqlite";
  const fs::path other = folder.path() / "other" / "progress.sqlite";
  OpenPreferencesFile(other)->SetFloat("Money", 9);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto prefs = OpenPreferencesFile(own);
    for (int i = 0; i < 2500; ++i) prefs->SetInt("Count", i);
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_GT(fs::file_size(own.string() + "-wal"), 0u);
  fs::copy_file(own.string() + "-wal", other.string() + "-wal");
  log::TakeLines();

  EXPECT_EQ(OpenPreferencesFile(own)->GetInt("Count", -1), 2499);
  EXPECT_TRUE(ErrorLines().empty()) << "its own log";
  auto prefs = OpenPreferencesFile(other);
  EXPECT_EQ(prefs->GetFloat("Money", -1), 9);
  EXPECT_FALSE(prefs->HasKey("Count"));
  const std::vector<LogLine> errors = ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find("belongs to another save"), std::string::npos) << errors[0].text;
}

// A disk that runs full in play and gets room again: one line each way, and everything kept
// in memory meanwhile reaches the file, batches whole.
TEST(SaveFullDiskTest, WritesPauseWhileTheDiskIsFullAndCatchUpAfter) {
  log::SetEcho(false);
  TempFolder folder;
  const fs::path save = folder.path() / "progress.sqlite";
  FullDisk disk;
  log::TakeLines();
  {
    auto prefs = OpenPreferencesFile(save);
    prefs->SetFloat("Money", 100);
    FullDisk::full = true;
    for (int i = 1; i <= 50; ++i) prefs->SetFloat("Money", 100.0f + static_cast<float>(i));
    prefs->WriteAtomically([&] {
      prefs->SetFloat("Money", 50);
      prefs->SetInt("7purchased", 1);
    });
    EXPECT_EQ(prefs->GetFloat("Money"), 50) << "the run reads what it wrote";
    std::vector<LogLine> lines = log::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find("the disk is full"), std::string::npos) << lines[0].text;

    FullDisk::full = false;
    prefs->SetInt("Level", 2);
    lines = log::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_NE(lines[0].text.find(save.string()), std::string::npos) << lines[0].text;
  }
  auto reopened = OpenPreferencesFile(save);
  EXPECT_EQ(reopened->GetFloat("Money"), 50);
  EXPECT_EQ(reopened->GetInt("7purchased"), 1);
  EXPECT_EQ(reopened->GetInt("Level"), 2);
  EXPECT_TRUE(ErrorLines().empty());
}

// Writing the value the file holds already is no commit; a value the file refused is written
// again even when the run repeats what memory holds.
TEST(SaveFullDiskTest, ARepeatedValueCommitsOnlyWhileTheFileLacksIt) {
  log::SetEcho(false);
  TempFolder folder;
  const fs::path save = folder.path() / "progress.sqlite";
  FullDisk disk;
  int commits = 0;
  SetPreferencesCommitHook([&commits] { ++commits; });
  {
    auto prefs = OpenPreferencesFile(save);
    prefs->SetFloat("Money", 100);
    prefs->SetInt("Level", 3);
    prefs->SetString("Name", "Lot");
    prefs->SetFloat("Zero", 0.0f);
    commits = 0;
    prefs->SetFloat("Money", 100);
    prefs->SetInt("Level", 3);
    prefs->SetString("Name", "Lot");
    prefs->DeleteKey("Absent");
    prefs->WriteAtomically([&] {
      prefs->SetFloat("Money", 100);
      prefs->SetInt("Level", 3);
    });
    EXPECT_EQ(commits, 0) << "nothing changed";
    prefs->SetFloat("Zero", -0.0f);
    prefs->SetInt("Level", 4);
    EXPECT_EQ(commits, 2);

    FullDisk::full = true;
    prefs->SetFloat("Money", 50);
    FullDisk::full = false;
    log::TakeLines();
    commits = 0;
    prefs->SetFloat("Money", 50);
    EXPECT_EQ(commits, 1) << "the file still held 100";
  }
  SetPreferencesCommitHook({});
  log::TakeLines();
  auto reopened = OpenPreferencesFile(save);
  EXPECT_EQ(reopened->GetFloat("Money"), 50);
  EXPECT_EQ(reopened->GetInt("Level"), 4);
  EXPECT_TRUE(std::signbit(reopened->GetFloat("Zero", 1)));
  EXPECT_TRUE(ErrorLines().empty());
}

// A batch the full disk refused goes to the file whole with the next write of one of its keys:
// the process killed right after that write's commit leaves the payment with its purchase.
TEST(SaveFullDiskTest, AFailedBatchReachesTheFileWithTheNextWriteOfItsKeys) {
  log::SetEcho(false);
  TempFolder folder;
  const fs::path save = folder.path() / "progress.sqlite";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FullDisk disk;
    auto prefs = OpenPreferencesFile(save);
    prefs->SetFloat("Money", 300);
    FullDisk::full = true;
    prefs->WriteAtomically([&] {
      prefs->SetFloat("Money", 100);
      prefs->SetInt("3purchased", 1);
    });
    FullDisk::full = false;
    SetPreferencesCommitHook([] { raise(SIGKILL); });
    prefs->SetFloat("Money", 105);  // a payment arrives
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  auto reopened = OpenPreferencesFile(save);
  EXPECT_EQ(reopened->GetFloat("Money"), 105);
  EXPECT_EQ(reopened->GetInt("3purchased"), 1) << "the slot came with its payment";
  EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
}  // namespace parklot
