/*
 * Checks that the log keeps whole lines with their levels when several threads write at once, and
 * that the echo setting changes what reaches standard error but not what is kept. The log is
 * shared by the whole process, so each run first empties it with TakeLines.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace parklot {
namespace {

TEST(LogTest, LinesFromManyThreadsArriveWholeWithTheirLevels) {
  log::SetEcho(false);
  log::TakeLines();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        if (i % 2) {
          log::Error("thread {} line {}", t, i);
        } else {
          log::Info("thread {} line {}", t, i);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 800u);
  std::set<std::string> unique;
  for (const auto& line : lines) {
    unique.insert(line.text);
    const bool odd = (line.text.back() - '0') % 2 == 1;
    EXPECT_EQ(line.level, odd ? LogLevel::Error : LogLevel::Info) << line.text;
  }
  // Each thread and line number pair is logged once, so 4 times 200 distinct texts show that none
  // was mixed or doubled.
  EXPECT_EQ(unique.size(), 800u);
  EXPECT_TRUE(log::TakeLines().empty());
}

TEST(LogTest, ThePlayersTerminalShowsFaultsOnlyWhileTheLogKeepsEverything) {
  struct Case {
    LogEcho echo;
    const char* terminal;
  };
  const Case cases[] = {
      {LogEcho::Off, ""},
      {LogEcho::Player, "[error] a fault\n"},
      {LogEcho::Everything, "[info] a note\n[error] a fault\n[error] a report\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    log::SetEcho(c.echo);
    log::TakeLines();
    ::testing::internal::CaptureStderr();
    log::Info("a note");
    log::Error("a fault");
    log::Report("a report");
    const std::string shown = ::testing::internal::GetCapturedStderr();
    // The echo setting outlives the test, so it goes off before a failing assertion can return
    // early.
    log::SetEcho(false);
    EXPECT_EQ(shown, c.terminal);
    const auto lines = log::TakeLines();
    ASSERT_EQ(lines.size(), 3u);
    // A report has the level of an error, so only its flag tells the two apart.
    EXPECT_EQ(lines[2].level, LogLevel::Error) << "a report keeps its level";
    EXPECT_TRUE(lines[2].report);
    EXPECT_FALSE(lines[1].report);
  }
}

}  // namespace
}  // namespace parklot
