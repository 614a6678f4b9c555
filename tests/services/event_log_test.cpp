/*
 * Checks how event records become JSON lines, how they are appended to a file, and what happens
 * when that file is damaged or can't be written. Each append also goes into a list in memory,
 * which stays complete when the disk fails and never takes in what the file held before. Failures
 * are counted through the captured log lines, so those are drained before the part being measured.
 * The last test runs the same path through a host and its event sinks.
 */
#include "platform/log.h"
#include "platform/services/event_log.h"
#include "platform/services/event_sinks.h"
#include "services/analytics_extension.h"
#include "platform/host.h"
#include "services/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace parklot {
namespace {

using testing::TempFolder;

// Binary mode keeps the bytes as they are on disk, which the comparison with damaged content
// needs. A missing or empty file gives an empty string.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final line end adds no extra entry, but a line end at the very start gives an empty first one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int ErrorLines(const std::vector<LogLine>& lines) {
  int n = 0;
  for (const auto& l : lines) n += l.level == LogLevel::Error ? 1 : 0;
  return n;
}

EventRecord Sample(int n) { return {"analytics", "event_" + std::to_string(n), n, std::nullopt, {{"n", n}}}; }

// Absent optional fields are left out of the line, while empty parameters still print as {}.
// Parameters keep their given order: z_first stays ahead of a_last, where a sorted map would swap
// them. The byte 0xff is not valid UTF-8 and comes out as the replacement character, EF BF BD, so
// a bad name still gives a readable line.
TEST(EventLogTest, OneLinePerRecordWithItsFieldsAndParametersInOrder) {
  const struct {
    EventRecord record;
    const char* line;
  } cases[] = {
      {{"analytics", "vip_used", 3, std::nullopt, {{"material_id", 4}}},
       R"({"service":"analytics","event":"vip_used","level":3,"parameters":{"material_id":4}})"},
      {{"social", "Level Completed", std::nullopt, std::nullopt, {{"Level", 10}}},
       R"({"service":"social","event":"Level Completed","parameters":{"Level":10}})"},
      {{"social", "7.5", std::nullopt, 2.5, {}},
       R"({"service":"social","event":"7.5","value_to_sum":2.5,"parameters":{}})"},
      {{"measurement", "ad_impression", std::nullopt, std::nullopt,
        {{"z_first", std::string("a")}, {"value", 0.25}, {"a_last", std::string("b")}}},
       R"({"service":"measurement","event":"ad_impression","parameters":{"z_first":"a","value":0.25,"a_last":"b"}})"},
      {{"analytics", "bad\xff", 1, std::nullopt, {}},
       "{\"service\":\"analytics\",\"event\":\"bad\xEF\xBF\xBD\",\"level\":1,\"parameters\":{}}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EventLog::ToJsonLine(c.record), c.line);
  }
}

TEST(EventLogTest, AppendsToTheFileAndKeepsTheRecordsInMemory) {
  TempFolder folder;
  const auto file = EventLogIn(folder.path);
  EXPECT_EQ(file.filename(), "events.jsonl");
  {
    // The inner block ends the first log before a second one opens the same file, as a restart of
    // the game would.
    EventLog log(file);
    for (int i = 0; i < 3; ++i) log.Append(Sample(i));
    ASSERT_EQ(log.records().size(), 3u);
    EXPECT_EQ(log.records()[2].event, "event_2");
  }
  // A second run appends after the first.
  EventLog again(file);
  again.Append(Sample(3));
  const auto lines = Lines(ReadAll(file));
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i], EventLog::ToJsonLine(Sample(i)));
  EXPECT_EQ(again.records().size(), 1u) << "memory holds this run only";
}

TEST(EventLogTest, AMalformedLogOnDiskIsNeverReadAndStaysAsItWas) {
  // The second text is given its length because it begins with a zero byte, where a plain C string
  // would end. The third holds a well-formed record, which would show up in memory if the log ever
  // loaded its file.
  const std::string garbage[] = {
      "not json at all\n{\"service\": \n",
      std::string("\x00\x01\xff\xfe binary", 12),  // no line end at all
      "[1,2,3]\n{\"service\":\"analytics\",\"event\":\"forged\",\"level\":99,\"parameters\":{}}\n",
  };
  log::SetEcho(false);
  for (const auto& before : garbage) {
    log::TakeLines();
    TempFolder folder;
    const auto file = EventLogIn(folder.path);
    { std::ofstream(file, std::ios::binary) << before; }
    EventLog log(file);
    log.Append(Sample(1));
    log.Append(Sample(2));

    EXPECT_EQ(log.records().size(), 2u) << "nothing from the disk joins the records";
    const std::string after = ReadAll(file);
    // Has to stop the test on failure: the substr below throws if the file has become shorter than
    // the old content.
    ASSERT_EQ(after.compare(0, before.size(), before), 0) << "the old content is untouched";
    // Our records start on lines of their own, even after an unterminated foreign line.
    const auto ours = Lines(after.substr(before.size()));
    std::vector<std::string> records;
    for (const auto& l : ours) {
      // Closing an unterminated foreign line takes a line end first, which shows up here as an
      // empty entry before the two records.
      if (!l.empty()) records.push_back(l);
    }
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], EventLog::ToJsonLine(Sample(1)));
    EXPECT_EQ(records[1], EventLog::ToJsonLine(Sample(2)));
    EXPECT_EQ(after.back(), '\n');
    EXPECT_EQ(ErrorLines(log::TakeLines()), 0);
  }
}

TEST(EventLogTest, AnUnwritableLogGivesOneErrorLineAndTheGameGoesOn) {
  TempFolder folder;
  // Three ways to fail: a folder holds the file's name, the parent folder is absent and is not
  // created by the log, and /dev/full, a Linux device that can be opened but refuses the data
  // written to it.
  const struct {
    const char* name;
    std::filesystem::path file;
  } cases[] = {
      {"a folder in the way", [&] {
         std::filesystem::create_directories(folder.path / "blocked" / "events.jsonl");
         return EventLogIn(folder.path / "blocked");
       }()},
      {"no such folder", EventLogIn(folder.path / "missing")},
      {"full disk", "/dev/full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log::TakeLines();
    EventLog log(c.file);
    for (int i = 0; i < 5; ++i) log.Append(Sample(i));
    const auto lines = log::TakeLines();
    // Five appends fail, but just the first is reported; otherwise a full disk would add a line
    // for each event.
    EXPECT_EQ(ErrorLines(lines), 1) << "one line for the whole failure episode";
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().text.find(c.file.string()), std::string::npos) << lines.front().text;
    EXPECT_EQ(log.records().size(), 5u) << "tests still see every event";
  }
}

TEST(EventLogTest, ANewFailureEpisodeAfterRecoveryIsReportedAgain) {
  TempFolder folder;
  const auto dir = folder.path / "save";
  const auto file = EventLogIn(dir);
  log::TakeLines();
  // The log is made while its folder is absent, so a failure at that point must not be final: the
  // next append after the folder appears has to work.
  EventLog log(file);
  log.Append(Sample(0));  // the folder is not there yet
  std::filesystem::create_directories(dir);
  log.Append(Sample(1));
  log.Append(Sample(2));
  // On POSIX systems a file kept open can still be written after its removal, so the log has to
  // notice that the path is gone. Records 0, 3 and 4 fail; 3 and 4 form one episode, which gives
  // two error lines in all.
  std::filesystem::remove_all(dir);
  log.Append(Sample(3));
  log.Append(Sample(4));
  EXPECT_EQ(ErrorLines(log::TakeLines()), 2);
  EXPECT_EQ(log.records().size(), 5u);
}

TEST(EventLogTest, TheGameRunsOnWithAnUnwritableSaveFolder) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path / "events.jsonl");  // a folder where the log goes
  log::SetEcho(false);
  log::TakeLines();
  Host::Config config;
  config.saveFolder = folder.path;
  Host host(config);
  const EventSinks sinks = ProvideEventSinks(host);
  for (int frame = 0; frame < 10; ++frame) {
    AnalyticsExtension::LogCustomEvent("tick");
    host.Step(1.0f / 60);
  }
  EXPECT_EQ(host.time().frameCount, 10);
  EXPECT_EQ(sinks.log->records().size(), 10u);
  // One line for ten failed writes in ten frames, counted from before the host was made.
  EXPECT_EQ(ErrorLines(log::TakeLines()), 1);
}

}  // namespace
}  // namespace parklot
