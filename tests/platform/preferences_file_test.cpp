/*
 * Runs the preferences store against real files and checks what survives a close, a kill or a
 * failed write, and what becomes of a file that cannot be used. The fixture gives each test its
 * own temporary folder and an emptied log; the tests open the save, change it, close it and open
 * it again. Results are read through the store, with raw SQLite queries or as file bytes. Tests
 * that kill or limit the writer fork a child and look at the save only after waitpid. Error counts
 * rely on ErrorLines taking away the lines it returns.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/preferences_test_support.h"

namespace parklot {
namespace {

using namespace prefs_test;

class PreferencesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetEcho(false);
    // Throws away whatever was logged before, so that the tests can count exact numbers of error
    // lines.
    log::TakeLines();
  }
  fs::path Save() const { return folder_.path() / "prefs.db"; }

  // Files moved aside for `file`, without their -wal/-shm/-journal siblings.
  std::set<fs::path> MovedAside(const fs::path& file) const {
    std::set<fs::path> found;
    // Matches on the prefix alone, so a name with something added after the time stamp is found
    // too.
    const std::string prefix = file.filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
      std::string name = entry.path().filename().string();
      bool sibling = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
      if (name.starts_with(prefix) && !sibling) found.insert(entry.path());
    }
    return found;
  }

  // A real database big enough to span many pages.
  void WriteRealDatabase() const {
    // The 300 values of 200 bytes come to about 60,000 bytes, well past the offsets the damage
    // cases touch. The store closes when this function returns, and the caller can then work on
    // the file's bytes.
    auto prefs = OpenPreferencesFile(Save());
    for (int i = 0; i < 300; ++i) {
      prefs->SetString("key." + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
  }

  // Opens a damaged save and checks it was replaced by a fresh, working store.
  void ExpectMovedAsideAndFresh(const std::string& original_bytes) {
    auto prefs = OpenPreferencesFile(Save());
    ASSERT_NE(prefs, nullptr);
    // WriteRealDatabase writes key.1, so finding it here would mean that the old contents were
    // still in use.
    EXPECT_FALSE(prefs->HasKey("key.1"));
    prefs->SetInt("fresh", 3);

    std::set<fs::path> moved = MovedAside(Save());
    ASSERT_EQ(moved.size(), 1u);
    const fs::path aside = *moved.begin();
    EXPECT_TRUE(ReadBytes(aside) == original_bytes) << aside << " differs from the damaged file";

    std::vector<LogLine> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    // The path of the moved file starts with the save's own path, so searching for that alone
    // would also match the new name. The closing quote makes sure the save itself is named.
    EXPECT_NE(errors[0].text.find(Save().string() + "'"), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find(aside.string()), std::string::npos) << errors[0].text;

    // The store is closed first so that the value has to come from the file. The empty log
    // afterwards shows that the replacement opens normally and is not moved aside in turn.
    prefs.reset();
    auto reopened = OpenPreferencesFile(Save());
    EXPECT_EQ(reopened->GetInt("fresh"), 3);
    EXPECT_TRUE(ErrorLines().empty());
  }

  TempFolder folder_;
};

TEST_F(PreferencesFileTest, ValuesSurviveCloseAndReopen) {
  {
    auto prefs = OpenPreferencesFile(Save());
    prefs->SetInt("coins", 1234567);
    prefs->SetFloat("volume", 0.7f);
    // The quotes in the value would break an SQL statement put together from plain text.
    prefs->SetString("name", "Lot 'A'");
    prefs->SetInt("gone", 1);
    prefs->DeleteKey("gone");
  }
  auto prefs = OpenPreferencesFile(Save());
  EXPECT_EQ(prefs->GetInt("coins"), 1234567);
  // An exact comparison is right here: widening a float to SQLite's 8-byte real and narrowing it
  // again loses nothing.
  EXPECT_EQ(prefs->GetFloat("volume"), 0.7f);
  EXPECT_EQ(prefs->GetString("name"), "Lot 'A'");
  EXPECT_FALSE(prefs->HasKey("gone"));
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PreferencesFileTest, StoresNativeColumnTypesInWriteAheadMode) {
  {
    auto prefs = OpenPreferencesFile(Save());
    prefs->SetInt("i", 5);
    prefs->SetFloat("f", 0.5f);
    // The text looks like a number on purpose. A column with a numeric type would turn it into an
    // integer, and typeof below would show that.
    prefs->SetString("t", "5");
  }
  // Write-ahead mode is recorded in the database file itself, so a separate connection sees it
  // too.
  EXPECT_EQ(QueryFile(Save(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(QueryFile(Save(), "SELECT key || '=' || typeof(value) FROM prefs ORDER BY key"),
            (std::vector<std::string>{"f=real", "i=integer", "t=text"}));
}

// Saves made before new saves got small pages have SQLite's default ones; they load, take
// writes, and keep the pages they were made with.
TEST_F(PreferencesFileTest, SaveWithLargePagesLoadsAndTakesWrites) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Save().c_str(), &db), SQLITE_OK);
  // The page size has to come first, because SQLite cannot change it once the database is in
  // write-ahead mode. The second column holds the kind of each value: 1 for the integer, 2 for the
  // float and 3 for the text.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA page_size=4096; PRAGMA journal_mode=WAL;"
                         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                         " WITHOUT ROWID;"
                         "PRAGMA application_id=77; PRAGMA user_version=5;"
                         "INSERT INTO prefs VALUES('coins', 1, 120), ('volume', 2, 0.25), ('name', 3, 'Lot B')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    auto prefs = OpenPreferencesFile(Save());
    EXPECT_EQ(prefs->GetInt("coins"), 120);
    EXPECT_EQ(prefs->GetFloat("volume"), 0.25f);
    EXPECT_EQ(prefs->GetString("name"), "Lot B");
    prefs->SetInt("coins", 121);
    // About 8,000 bytes of values do not fit in one page of 4096, so the save has to grow by new
    // pages.
    for (int i = 0; i < 200; ++i) prefs->SetString("key." + std::to_string(i), std::string(40, 'x'));
  }
  auto prefs = OpenPreferencesFile(Save());
  EXPECT_EQ(prefs->GetInt("coins"), 121);
  EXPECT_EQ(prefs->GetString("key.199"), std::string(40, 'x'));
  EXPECT_TRUE(ErrorLines().empty());
  prefs.reset();
  EXPECT_EQ(QueryFile(Save(), "PRAGMA page_size"), std::vector<std::string>{"4096"});
  // The id was set only by the hand-made database, so reading it back shows that the store kept
  // this file and did not write a new one in its place.
  EXPECT_EQ(QueryFile(Save(), "PRAGMA application_id"), std::vector<std::string>{"77"});

  const fs::path fresh = folder_.path() / "fresh.db";
  // The temporary store is destroyed at the end of this statement, so the file is closed before it
  // is queried.
  OpenPreferencesFile(fresh)->SetInt("x", 1);
  EXPECT_EQ(QueryFile(fresh, "PRAGMA page_size"), std::vector<std::string>{"1024"});
}

TEST_F(PreferencesFileTest, CreatesMissingParentFolders) {
  const fs::path nested = folder_.path() / "a" / "b" / "prefs.db";
  OpenPreferencesFile(nested)->SetInt("x", 1);
  EXPECT_TRUE(fs::is_regular_file(nested));
  EXPECT_EQ(OpenPreferencesFile(nested)->GetInt("x"), 1);
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PreferencesFileTest, KilledWriterLosesNothingItReported) {
  // The child sends each number through this pipe only after the store calls for it have returned.
  // Any number the parent receives therefore stands for a write that must survive the kill.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto prefs = OpenPreferencesFile(Save());
    // The bound only keeps the child from running forever; the parent kills it long before. Even
    // the largest i * 7, about 70 million, fits in 32 bits.
    for (std::int32_t i = 0; i < 10'000'000; ++i) {
      const std::string n = std::to_string(i);
      switch (i % 3) {
        case 0: prefs->SetInt("int." + n, i * 7); break;
        case 1: prefs->SetFloat("float." + n, static_cast<float>(i) * 0.37f); break;
        default: prefs->SetString("text." + n, "value '" + n + "';"); break;
      }
      // Written after the value and before the report, so the saved number can run ahead of the
      // last report but not fall behind it.
      prefs->SetInt("latest", i);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
    }
    // _exit ends the child without running destructors or the rest of the test program, which
    // belong to the parent.
    _exit(0);
  }
  // The parent must close its own copy of the write end, or read would go on waiting after the
  // child's death instead of returning 0.
  close(fds[1]);

  std::vector<std::int32_t> reported;
  std::string pending;
  bool killed = false;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    // A read may end in the middle of a number. Whole ones are taken from the front and the
    // remaining bytes wait for the next read.
    while (pending.size() >= sizeof(std::int32_t)) {
      std::int32_t i;
      std::memcpy(&i, pending.data(), sizeof i);
      reported.push_back(i);
      pending.erase(0, sizeof i);
    }
    // The kill comes after 400 reports, but reading goes on to the end of the pipe. Numbers sent
    // before the signal took effect were reported too and are checked like the others.
    if (!killed && reported.size() >= 400) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child must have died from the signal; an exit of its own would mean that the kill did not
  // interrupt any writing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  ASSERT_GE(reported.size(), 400u);

  auto prefs = OpenPreferencesFile(Save());
  // At least, not equal: the child may have saved a number and died before reporting it.
  EXPECT_GE(prefs->GetInt("latest", -1), reported.back());
  for (std::int32_t i : reported) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      // None of the expected numbers is -1, so a missing key cannot pass for a saved value.
      case 0: ASSERT_EQ(prefs->GetInt("int." + n, -1), i * 7) << n; break;
      case 1: ASSERT_EQ(prefs->GetFloat("float." + n, -1.0f), static_cast<float>(i) * 0.37f) << n; break;
      default: ASSERT_EQ(prefs->GetString("text." + n), "value '" + n + "';") << n; break;
    }
  }
  EXPECT_TRUE(ErrorLines().empty());
}

// A reset that erases everything and writes some values back must not leave an empty save
// when the process dies half way.
TEST_F(PreferencesFileTest, KilledAtomicBatchLeavesTheSaveAsItWas) {
  {
    auto prefs = OpenPreferencesFile(Save());
    prefs->SetFloat("Money", 950.0f);
    prefs->SetInt("Level", 4);
  }
  // The store above is closed by now. An open SQLite connection must not be carried across a fork,
  // so parent and child each open their own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto prefs = OpenPreferencesFile(Save());
    prefs->WriteAtomically([&] {
      prefs->DeleteAll();
      prefs->SetFloat("Money", 950.0f);
      raise(SIGKILL);  // dies before the level is written back
      prefs->SetInt("Level", 1);
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  auto reopened = OpenPreferencesFile(Save());
  EXPECT_EQ(reopened->GetFloat("Money"), 950.0f);
  // Money is 950 both before and inside the batch, so the level is the telling value: if the erase
  // had been kept, it would be gone.
  EXPECT_EQ(reopened->GetInt("Level"), 4) << "the half-done batch was undone";
  // The same kind of batch run to its end has to take effect as a whole: the new level is there
  // and Money, which is not written back, is gone.
  reopened->WriteAtomically([&] {
    reopened->DeleteAll();
    reopened->SetInt("Level", 1);
  });
  reopened.reset();
  EXPECT_EQ(OpenPreferencesFile(Save())->GetInt("Level"), 1);
  EXPECT_FALSE(OpenPreferencesFile(Save())->HasKey("Money"));
}

TEST_F(PreferencesFileTest, GarbageFileIsMovedAsideAndKept) {
  std::string garbage = "this is not a database\n";
  // 131 is odd, so the bytes run through all 256 values, zero included, before they repeat.
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 131 + 7) % 256));
  WriteBytes(Save(), garbage);
  ExpectMovedAsideAndFresh(garbage);
}

// Real databases damaged in different ways after their header.
struct Damage {
  // One way of spoiling the bytes of a database. The lambdas in the table capture nothing, so they
  // convert to plain function pointers.
  const char* name;
  void (*apply)(std::string& bytes);
};
// googletest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// The first 4096 bytes stay whole in each case, so the file still looks like a database at its
// start. New saves have pages of 1024 bytes: the cut at 5096 falls inside the fifth page, and the
// zeroed stretch from 8192 to 12288 covers four pages.
const Damage kDamages[] = {
    {"pages overwritten",
     [](std::string& bytes) {
       for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 % 251);
     }},
    {"truncated mid page", [](std::string& bytes) { bytes.resize(4096 + 1000); }},
    {"one interior page zeroed",
     [](std::string& bytes) { std::fill(bytes.begin() + 8192, bytes.begin() + 12288, '\0'); }},
};

class DamagedDatabaseTest : public PreferencesFileTest,
                            public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedDatabaseTest, IsMovedAsideAndReplaced) {
  WriteRealDatabase();
  std::string bytes = ReadBytes(Save());
  // The zeroed stretch ends at 12288 and must lie inside the file.
  ASSERT_GT(bytes.size(), 16384u);
  // A log left beside the file could hold good copies of the pages about to be spoiled, and the
  // damage might then not be seen.
  ASSERT_FALSE(fs::exists(Save().string() + "-wal"));
  GetParam().apply(bytes);
  WriteBytes(Save(), bytes);
  // Drops anything logged while the database was being made, so that the one error counted later
  // comes from the damage.
  log::TakeLines();
  ExpectMovedAsideAndFresh(bytes);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedDatabaseTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) {
                           // Test names may not contain spaces, so "truncated mid page" becomes
                           // "truncated_mid_page".
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

TEST_F(PreferencesFileTest, UnusableTableIsMovedAsideWithItsRows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Save().c_str(), &db), SQLITE_OK);
  // This is a sound database whose table merely has the wrong columns, so checking the file for
  // damage alone would not reject it.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES('old', 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string bytes = ReadBytes(Save());

  ExpectMovedAsideAndFresh(bytes);
  EXPECT_EQ(QueryFile(*MovedAside(Save()).begin(), "SELECT a FROM prefs"),
            std::vector<std::string>{"old"});
}

// Rows still only in the log must not be folded into the file before it is moved.
TEST_F(PreferencesFileTest, UnusableTableWithUnmergedLogIsMovedAsFound) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Save().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE prefs(a, b)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  // Moves the table into the main file and empties the log, so that the row inserted next is in
  // the log and nowhere else.
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('in log', 1)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closing the last connection would normally fold the log into the file and delete it; this
  // setting leaves both as they are.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
  const std::string bytes = ReadBytes(Save());
  const std::string log_bytes = ReadBytes(Save().string() + "-wal");
  ASSERT_FALSE(log_bytes.empty());

  ExpectMovedAsideAndFresh(bytes);
  const fs::path aside = *MovedAside(Save()).begin();
  // Compared before the query below, since opening the database could change the log.
  EXPECT_TRUE(ReadBytes(aside.string() + "-wal") == log_bytes);
  // SQLite looks for a log named after the main file, so the row is found only if both were moved
  // under the same new name.
  EXPECT_EQ(QueryFile(aside, "SELECT a FROM prefs"), std::vector<std::string>{"in log"});
}

TEST_F(PreferencesFileTest, LogSiblingsMoveWithTheDamagedFile) {
  WriteBytes(Save(), "garbage main file");
  WriteBytes(Save().string() + "-wal", "garbage log");
  WriteBytes(Save().string() + "-shm", "garbage index");
  // The helper compares the main file; the log and the index are compared below, each under the
  // moved file's name with its own suffix.
  ExpectMovedAsideAndFresh("garbage main file");
  const fs::path aside = *MovedAside(Save()).begin();
  EXPECT_EQ(ReadBytes(aside.string() + "-wal"), "garbage log");
  EXPECT_EQ(ReadBytes(aside.string() + "-shm"), "garbage index");
}

TEST_F(PreferencesFileTest, MovingAsideNeverOverwritesEarlierFiles) {
  // Occupy the names this second and the next would get, so a numbered name must be used.
  std::set<fs::path> placeholders;
  for (std::time_t t : {std::time(nullptr), std::time(nullptr) + 1}) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    // The stamp counts whole seconds, so two files moved within the same second would want the
    // same name.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path name = Save().string() + ".damaged-" + stamp;
    WriteBytes(name, "earlier");
    placeholders.insert(name);
  }
  WriteBytes(Save(), "newly damaged");
  auto prefs = OpenPreferencesFile(Save());
  ASSERT_EQ(ErrorLines().size(), 1u);

  std::set<fs::path> moved = MovedAside(Save());
  // Two placeholders and the newly moved file. The contents then show that neither placeholder was
  // written over.
  ASSERT_EQ(moved.size(), 3u);
  for (const fs::path& name : moved) {
    EXPECT_EQ(ReadBytes(name), placeholders.contains(name) ? "earlier" : "newly damaged") << name;
  }
}

TEST_F(PreferencesFileTest, UncreatableFileFallsBackToMemory) {
  const fs::path blocker = folder_.path() / "not-a-folder";
  // A regular file in place of the parent folder means that the folder cannot be created, nor the
  // save inside it.
  WriteBytes(blocker, "a file where a folder should be");
  const fs::path save = blocker / "prefs.db";

  auto prefs = OpenPreferencesFile(save);
  ASSERT_NE(prefs, nullptr);
  // The store must still be usable for the session even though nothing can be kept on disk.
  prefs->SetInt("still", 9);
  EXPECT_EQ(prefs->GetInt("still"), 9);
  std::vector<LogLine> errors = ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find(save.string()), std::string::npos) << errors[0].text;
  EXPECT_EQ(ReadBytes(blocker), "a file where a folder should be");
}

// A file another connection holds locked is not damaged and must stay where it is.
TEST_F(PreferencesFileTest, LockedFileIsLeftInPlace) {
  OpenPreferencesFile(Save())->SetInt("mine", 4);
  log::TakeLines();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(Save().c_str(), &holder), SQLITE_OK);
  // The open transaction holds the lock for as long as the store below tries to use the file.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);

  auto prefs = OpenPreferencesFile(Save());
  ASSERT_NE(prefs, nullptr);
  // This value reaches only the store's memory. Once the lock is released the file still holds 4,
  // as the last line checks.
  prefs->SetInt("mine", 5);
  EXPECT_EQ(prefs->GetInt("mine"), 5);
  EXPECT_EQ(ErrorLines().size(), 1u);
  EXPECT_TRUE(MovedAside(Save()).empty());

  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  prefs.reset();
  EXPECT_EQ(OpenPreferencesFile(Save())->GetInt("mine"), 4);
}

TEST_F(PreferencesFileTest, FolderAtTheSavePathIsLeftAlone) {
  // SQLite cannot open a folder as a database. The store has to work without the file, log one
  // error and leave the folder and its contents alone.
  fs::create_directories(Save());
  WriteBytes(Save() / "inside", "kept");
  auto prefs = OpenPreferencesFile(Save());
  prefs->SetString("k", "v");
  EXPECT_EQ(prefs->GetString("k"), "v");
  EXPECT_EQ(ErrorLines().size(), 1u);
  EXPECT_EQ(ReadBytes(Save() / "inside"), "kept");
  EXPECT_TRUE(MovedAside(Save()).empty());
}

// The child hits a file-size limit, standing in for a full disk, and reports what it logged.
TEST_F(PreferencesFileTest, FailedWriteIsLoggedAndLosesNothingElse) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto prefs = OpenPreferencesFile(Save());
    prefs->SetString("kept", "value");
    // By default this signal kills the process when the limit is passed. Ignored, it lets the
    // write fail with an error that the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    // 256 KiB is room enough for the small values, while the 4 MiB string cannot fit. The limit is
    // set after "kept" is saved and applies to the child alone.
    rlimit limit{256 * 1024, 256 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    // Empties the log so that the report covers only the two writes that follow.
    log::TakeLines();
    prefs->SetString("huge", std::string(4 * 1024 * 1024, 'h'));
    prefs->SetInt("after", 1);
    const std::string report = TakeLinesAsText();
    // The exit codes tell the steps apart: 2 for the limit, 3 for the report. The child leaves
    // without closing its store, so the parent opens the save as a sudden end would leave it.
    if (write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  const std::string report = ReadToEnd(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  // One newline means one logged line: the failed write is reported once and the small write after
  // it not at all.
  ASSERT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_TRUE(report.starts_with("E ")) << report;
  EXPECT_NE(report.find("'huge'"), std::string::npos) << report;
  EXPECT_NE(report.find(Save().string()), std::string::npos) << report;

  auto prefs = OpenPreferencesFile(Save());
  EXPECT_EQ(prefs->GetString("kept"), "value");
  EXPECT_FALSE(prefs->HasKey("huge"));
  // The write after the failure must have gone through, which shows that the failed one did not
  // leave the store stuck.
  EXPECT_EQ(prefs->GetInt("after"), 1);
  EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
}  // namespace parklot
