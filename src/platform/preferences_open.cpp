#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <system_error>

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/preferences_aside.h"
#include "platform/preferences_file.h"

namespace parklot {
namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
// A row is about 30 bytes, so a page holds some thirty; the list of recent minutes (a few
// hundred bytes) is the one row that may spill onto a page of its own.
constexpr const char* kNewPageSize = "PRAGMA page_size=1024";

// What came of an attempt to open the save; only Damaged moves the file out of the way.
enum class Verdict {
  Opened,
  Damaged,     // SQLite says it is not a database, or corrupt, or it holds no preferences table
  StaleLog,    // the -wal beside it was written on top of another database
  InUse,       // another connection holds it
  Unwritable,  // intact, but it cannot be written here now (read-only, disk full, I/O error)
};

struct Attempt {
  Verdict verdict = Verdict::Opened;
  std::string cause;
  std::optional<OpenSave> save;
};

Attempt Refused(Verdict verdict, std::string cause) { return {verdict, std::move(cause), std::nullopt}; }

// SQLite's own word decides whether a file is damaged; anything else leaves it alone.
Attempt Failed(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
    return Refused(Verdict::Damaged, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  }
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    return Refused(Verdict::InUse, DescribeSaveProblem(db, rc));
  }
  return Refused(Verdict::Unwritable, DescribeSaveProblem(db, rc));
}

// The fields of the database header as the file holds them, before any log is applied.
struct FileHeader {
  bool foreign = false;  // not empty, and not an SQLite database
  bool complete = false;
  std::int32_t commits = 0;           // user_version, bumped by every commit of the store
  std::int32_t applicationId = 0;     // the save's identity, set when it was made
};

std::int32_t BigEndian32(const unsigned char* bytes) {
  return static_cast<std::int32_t>((std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                   (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]});
}

// Read without SQLite: opening a foreign file would let it reset the -shm sibling and discard
// a -wal sibling it cannot read, and those must be moved aside as found.
FileHeader ReadHeader(const fs::path& file) {
  static constexpr char kMagic[] = "SQLite format 3";  // includes the terminating NUL
  FileHeader header;
  std::ifstream in(file, std::ios::binary);
  if (!in) return header;
  unsigned char bytes[100] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  const std::streamsize got = in.gcount();
  if (got == 0) return header;  // an empty file is a valid empty database
  if (got < static_cast<std::streamsize>(sizeof kMagic) || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
    header.foreign = true;
    return header;
  }
  header.complete = got == static_cast<std::streamsize>(sizeof bytes);
  if (header.complete) {
    header.commits = BigEndian32(bytes + 60);
    header.applicationId = BigEndian32(bytes + 68);
  }
  return header;
}

bool HasLog(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file.string() + "-wal", ec);
  return !ec && size > 0;
}

std::optional<std::int64_t> QueryInt(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return std::nullopt;
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return std::nullopt;
  rc = SQLITE_OK;
  return sqlite3_column_int64(stmt.get(), 0);
}

// Runs a statement that yields one text row (a pragma) and returns that row.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return std::nullopt;
  rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
    return std::string();
  }
  if (rc != SQLITE_ROW) return std::nullopt;
  const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
  std::string row = text ? reinterpret_cast<const char*>(text) : "";
  rc = SQLITE_OK;
  return row;
}

std::int32_t NewIdentity() {
  std::random_device device;
  std::uniform_int_distribution<std::int32_t> pick(1, std::numeric_limits<std::int32_t>::max());
  return pick(device);
}

// The table is usable when the store's statements compile against it.
bool UsableTable(sqlite3* db) {
  for (const char* sql : {"SELECT key, kind, value FROM prefs",
                          "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"}) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    sqlite3_finalize(raw);
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

Attempt TryOpen(const fs::path& file) {
  const FileHeader header = ReadHeader(file);
  if (header.foreign) return Refused(Verdict::Damaged, "it is not an SQLite database");
  const bool logged = HasLog(file);

  const std::string name = file.string();
  sqlite3* raw = nullptr;
  // The store serialises its own calls, so SQLite's per-connection mutex is redundant.
  int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) return Failed(db.get(), rc);
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Until the file is known good, closing must not fold its log into it.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    return Refused(Verdict::Unwritable, DescribeSaveProblem(db.get(), SQLITE_READONLY));
  }
  // The store alone uses the file while it runs: reads never go to the file, so nobody else
  // may change it, and the log index lives in memory instead of a -shm file.
  rc = sqlite3_exec(db.get(), "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Failed(db.get(), rc);

  // Everything up to the identity check only reads, so a damaged file is moved aside as found.
  std::optional<std::string> check = QueryText(db.get(), "PRAGMA quick_check", rc);
  if (!check) return Failed(db.get(), rc);
  if (*check != "ok") return Refused(Verdict::Damaged, "SQLite finds it damaged: " + *check);
  std::optional<std::string> existing = QueryText(db.get(), "SELECT type FROM sqlite_schema WHERE name = 'prefs'", rc);
  if (!existing) return Failed(db.get(), rc);
  if (!existing->empty() && !UsableTable(db.get())) {
    return Refused(Verdict::Damaged, "its table is not a table of preferences");
  }

  // The header comes with every commit of the store, so a log written on top of this file
  // shows the same identity and no fewer commits than the file itself.
  std::optional<std::int64_t> identity = QueryInt(db.get(), "PRAGMA application_id", rc);
  if (!identity) return Failed(db.get(), rc);
  std::optional<std::int64_t> commits = QueryInt(db.get(), "PRAGMA user_version", rc);
  if (!commits) return Failed(db.get(), rc);
  if (logged && header.complete && header.applicationId != 0 &&
      (*identity != header.applicationId || *commits < header.commits)) {
    return Refused(Verdict::StaleLog, "the log beside it belongs to another save");
  }

  // Every commit writes the whole page its row is on to the log, and the log index chains
  // every frame of one page: small pages make a commit and a checkpoint cheaper. Only a file
  // without pages takes it (before the log is on); a save made with other pages keeps them.
  if (existing->empty()) {
    rc = sqlite3_exec(db.get(), kNewPageSize, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failed(db.get(), rc);
  }

  std::optional<std::string> mode = QueryText(db.get(), "PRAGMA journal_mode=WAL", rc);
  if (!mode) return Failed(db.get(), rc);
  if (*mode != "wal") {
    return Refused(Verdict::Unwritable, "the save folder does not let the game keep a log beside the save");
  }
  rc = sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Failed(db.get(), rc);
  // The store checkpoints by itself, so it knows when a new log begins.
  rc = sqlite3_exec(db.get(), "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Failed(db.get(), rc);

  // Takes the file's lock for the life of the connection, and makes a new save's table and
  // identity together.
  rc = sqlite3_exec(db.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && existing->empty()) rc = sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && *identity == 0) {
    const std::string sql = fmt::format("PRAGMA application_id = {}", NewIdentity());
    rc = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && (existing->empty() || *identity == 0)) Committed();
  if (rc != SQLITE_OK) {
    Attempt failed = Failed(db.get(), rc);
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return failed;
  }

  OpenSave save;
  if (!LoadRows(db.get(), save.values, rc)) return Failed(db.get(), rc);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  save.commits = static_cast<std::int32_t>(*commits);
  save.file = name;
  save.db = std::move(db);
  return {Verdict::Opened, {}, std::move(save)};
}

// A file name as an SQLite URI, with the characters a URI gives a meaning escaped.
std::string FileUri(const fs::path& file, const char* query) {
  std::string uri = "file:";
  for (const char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      uri += c;
    }
  }
  return uri + query;
}

bool ReadRows(const std::string& name, int flags, PreferenceValues& values, int& rc, DbHandle& db) {
  sqlite3* raw = nullptr;
  rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  db.reset(raw);
  if (rc != SQLITE_OK) return false;
  sqlite3_extended_result_codes(db.get(), 1);
  return LoadRows(db.get(), values, rc);
}

// What an intact save that cannot be written holds, for the run to go on from. Nothing when
// it cannot be read either.
std::optional<PreferenceValues> ReadOnly(const fs::path& file, std::string& cause) {
  PreferenceValues values;
  DbHandle db;
  int rc = SQLITE_OK;
  if (ReadRows(file.string(), 0, values, rc, db)) return values;
  // A read-only folder has no room for the -shm file a shared read needs. Without a log
  // beside it the file alone is the save, and it can be read as a file nothing changes.
  if (!HasLog(file)) {
    PreferenceValues alone;
    DbHandle single;
    int single_rc = SQLITE_OK;
    if (ReadRows(FileUri(file, "?immutable=1"), SQLITE_OPEN_URI, alone, single_rc, single)) return alone;
  }
  cause = DescribeSaveProblem(db.get(), rc);
  return std::nullopt;
}

std::unique_ptr<Preferences> InMemory(const std::string& what) {
  log::Error("{}; progress of this run is kept in memory", what);
  return MakeMemoryPreferences();
}

std::unique_ptr<Preferences> KeepInMemory(const fs::path& path, bool existed, const std::string& cause) {
  const std::string name = path.string();
  if (!existed) {
    log::Error("cannot make the save '{}': {}; progress of this run is kept in memory", name, cause);
    return MakeMemoryPreferences();
  }
  std::string unread;
  std::optional<PreferenceValues> values = ReadOnly(path, unread);
  if (!values) {
    log::Error("cannot write the save '{}': {}, and cannot read it either ({}); the file is left as it is, and this "
               "run starts afresh and is kept in memory",
               name, cause, unread);
    return MakeMemoryPreferences();
  }
  log::Error("cannot write the save '{}': {}; the file is left as it is, and progress of this run is kept in memory",
             name, cause);
  return MakeMemoryPreferences(std::move(*values));
}

std::unique_ptr<Preferences> OpenFresh(const fs::path& path, const std::string& problem) {
  const std::string name = path.string();
  MoveAsideResult moved = MoveAside(path, "damaged");
  if (!moved.error.empty()) {
    log::Error("the save '{}' is unusable ({}) and could not be moved aside ({}); progress of this run is kept in "
               "memory",
               name, problem, moved.error);
    return MakeMemoryPreferences();
  }
  Attempt fresh = TryOpen(path);
  if (!fresh.save) {
    log::Error("the save '{}' is unusable ({}); moved it to '{}', but a fresh save could not be started ({}); "
               "progress of this run is kept in memory",
               name, problem, moved.moved_to.string(), fresh.cause);
    return MakeMemoryPreferences();
  }
  log::Error("the save '{}' is unusable ({}); moved it to '{}' and started a fresh save", name, problem,
             moved.moved_to.string());
  return MakeFilePreferences(std::move(*fresh.save));
}

// Both files are kept together aside, as found; the save goes on from its own file, which is
// what the player put there.
std::unique_ptr<Preferences> OpenWithoutStaleLog(const fs::path& path) {
  const std::string name = path.string();
  MoveAsideResult moved = MoveAside(path, "stale-log");
  std::error_code ec;
  if (moved.error.empty()) fs::copy_file(moved.moved_to, path, ec);
  if (!moved.error.empty() || ec) {
    const std::string why = moved.error.empty() ? ec.message() : moved.error;
    log::Error("the save '{}' has a log beside it that belongs to another save, and the two could not be set aside "
               "({}); both are left as they are, and progress of this run is kept in memory",
               name, why);
    return MakeMemoryPreferences();
  }
  Attempt again = TryOpen(path);
  if (!again.save) {
    log::Error("the save '{}' had a log beside it that belongs to another save; both are kept as '{}', but the save "
               "cannot be opened without it ({}); progress of this run is kept in memory",
               name, moved.moved_to.string(), again.cause);
    return MakeMemoryPreferences();
  }
  log::Error("the save '{}' had a log beside it that belongs to another save; both are kept as '{}', and the game "
             "goes on from the save without that log",
             name, moved.moved_to.string());
  return MakeFilePreferences(std::move(*again.save));
}

}  // namespace

std::unique_ptr<Preferences> OpenPreferencesFile(const fs::path& file) {
  std::error_code ec;
  // An absolute name can never be read by SQLite as a "file:" URI with options.
  fs::path path = fs::absolute(file, ec);
  if (ec) path = file;
  const std::string name = path.string();

  const fs::path folder = path.parent_path();
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) {
      return InMemory(fmt::format("cannot make the folder '{}' for the save '{}': {}", folder.string(), name,
                                        ec.message()));
    }
  }
  if (fs::is_directory(fs::status(path, ec))) {
    // Not a save, and possibly someone's folder: leave it where it is.
    return InMemory(fmt::format("the save '{}' is a folder", name));
  }
  const bool existed = fs::exists(fs::symlink_status(path, ec));

  Attempt first = TryOpen(path);
  switch (first.verdict) {
    case Verdict::Opened: return MakeFilePreferences(std::move(*first.save));
    case Verdict::InUse: return InMemory(fmt::format("the save '{}' is in use: {}", name, first.cause));
    case Verdict::Unwritable: return KeepInMemory(path, existed, first.cause);
    case Verdict::StaleLog: return OpenWithoutStaleLog(path);
    case Verdict::Damaged: break;
  }
  if (!existed) return KeepInMemory(path, existed, first.cause);
  return OpenFresh(path, first.cause);
}

}  // namespace parklot
