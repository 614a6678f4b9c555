/*
 * Checks the two steps from a path to a JSON document. Reading must sort a path into read, missing
 * or unreadable before its content can block or flood the program, and parsing must either match
 * the library's document or name the field and cause of the problem. Most tests are tables whose
 * rows run through one loop, with the expected messages written out, so rewording a message means
 * changing its row.
 */
#include "platform/data_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace parklot {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Gives each test a fresh temporary folder and removes it afterwards, so files left by one test
// cannot affect another.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parklot-data-file-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer, and pattern then holds
    // the real folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload taking an error code keeps a failed clean-up from throwing.
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
};

TEST_F(DataFileTest, ReadsOnlyRegularFilesWithinTheCap) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    DataFileText::Outcome outcome;
    std::string cause;
    std::string text = {};
  } cases[] = {
      {"a file", [](const fs::path& p) { std::ofstream(p) << "{}"; }, DataFileText::Outcome::Read, "", "{}"},
      {"nothing", [](const fs::path&) {}, DataFileText::Outcome::Missing, "cannot be read: it does not exist"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, DataFileText::Outcome::Unreadable,
       "cannot be read: it is a folder, not a file"},
      // Opening a pipe for reading would wait for a writer that never comes.
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, DataFileText::Outcome::Unreadable,
       "cannot be read: it is a pipe, not a regular file"},
      // Read to the end, /dev/zero never ends.
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       DataFileText::Outcome::Unreadable, "cannot be read: it is a device, not a regular file"},
      {"a file of exactly the cap", [](const fs::path& p) { std::ofstream(p) << std::string(1000, ' '); },
       DataFileText::Outcome::Read, "", std::string(1000, ' ')},
      {"a file one byte over the cap", [](const fs::path& p) { std::ofstream(p) << std::string(1001, ' '); },
       DataFileText::Outcome::Unreadable, "cannot be read: it is larger than 1000 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / "data.json";
    // Every case reuses one path, and mkfifo or create_symlink would fail on a leftover entry.
    // Removing the link leaves its target, /dev/zero, alone.
    fs::remove_all(file);
    c.make(file);
    const DataFileText read = ReadDataFile(file, 1000);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.cause, c.cause);
    EXPECT_EQ(read.text, c.text);
  }
}

TEST_F(DataFileTest, AHugeFileIsRefusedWithoutBeingRead) {
  const fs::path file = folder_ / "tuning.json";
  std::ofstream(file).close();
  // 200 MiB against the default cap, which the message gives as 4 MiB. The file has to exist
  // before it can be resized.
  fs::resize_file(file, std::uintmax_t{200} << 20);  // sparse: takes no room on the disk
  const DataFileText read = ReadDataFile(file);
  EXPECT_EQ(read.outcome, DataFileText::Outcome::Unreadable);
  EXPECT_EQ(read.cause, "cannot be read: it is larger than 4 MiB");
  EXPECT_TRUE(read.text.empty());
}

TEST(JsonDocumentTest, BuildsTheSameDocumentAsTheLibrary) {
  // Includes a repeated key, where the library keeps the last value, and the largest unsigned
  // 64-bit number.
  for (const char* text : {R"({"a": [1, -2, 3.5, "x", true, null, {}, []], "b": {"c": {"d": [[]]}}})",
                           R"({"same": 1, "same": 2})", "[]", "0", R"("text")", "18446744073709551615"}) {
    SCOPED_TRACE(text);
    json built;
    JsonProblem problem;
    ASSERT_TRUE(ParseJsonDocument(text, built, problem)) << problem.field << ": " << problem.cause;
    EXPECT_EQ(built, json::parse(text));
  }
}

TEST(JsonDocumentTest, AProblemSaysWhereAndWhy) {
  // An empty cause marks text that must parse. Depth 64 is the last one accepted; the 65th bracket
  // is refused for its depth even though the text also ends unclosed. Long field paths are cut
  // after eight steps, the name counting as one.
  const struct {
    std::string text;
    std::string field;
    std::string cause;  // the start of it
  } cases[] = {
      {"1e400", "", "number 1e400 is out of range"},
      {R"({"a": [1, 2, 1e400]})", "a[2]", "number 1e400 is out of range"},
      {R"({"a": {"b": -1e400}})", "a.b", "number -1e400 is out of range"},
      {R"([{"x": 1}, {"y": [1e999]}])", "[1].y[0]", "number 1e999 is out of range"},
      {R"({"a": 1,})", "", "is not valid JSON: parse error at line 1, column 9"},
      {"", "", "is not valid JSON: "},
      {"{} {}", "", "is not valid JSON: "},
      {std::string(64, '[') + std::string(64, ']'), "", ""},
      {std::string(65, '['), "[0][0][0][0][0][0][0][0]...", "arrays and objects are nested deeper than 64 levels"},
      {R"({"name": )" + std::string(75000, '['), "name[0][0][0][0][0][0][0]...",
       "arrays and objects are nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    // Starts as a non-null value, so the null check below proves that a failed parse clears the
    // output.
    json out = 1;
    JsonProblem problem;
    const bool ok = ParseJsonDocument(c.text, out, problem);
    EXPECT_EQ(ok, c.cause.empty());
    EXPECT_EQ(problem.field, c.field);
    // Only the start is compared, because the rest of a syntax message is the library's own
    // wording.
    EXPECT_EQ(problem.cause.substr(0, c.cause.size()), c.cause) << problem.cause;
    if (!ok) {
      EXPECT_TRUE(out.is_null());
    }
  }
}

TEST(JsonDocumentTest, AProblemIsPrintableWhateverBytesItQuotes) {
  json out;
  JsonProblem problem;
  // The byte e4 opens a three-byte UTF-8 sequence that 01 cannot continue. The message must spell
  // it as the four characters \xe4.
  ASSERT_FALSE(ParseJsonDocument("[\xe4\x01]", out, problem));
  EXPECT_NE(problem.cause.find("\\xe4"), std::string::npos) << problem.cause;
  // Holds whether char is signed or not: a raw byte from 80 up is either negative or above the
  // upper limit.
  for (const char c : problem.cause) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << problem.cause;
}

}  // namespace
}  // namespace parklot
