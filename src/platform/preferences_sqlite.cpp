#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/preferences_aside.h"

namespace parklot {
namespace {

// Stored in the kind column so a key read as another type yields the fallback.
enum class Kind : int { Int = 1, Float = 2, Text = 3 };

constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kGetSql = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kHasSql = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Resets on every exit path: a SELECT left unreset keeps its read transaction open and
// stops checkpoints from shrinking the log.
class StepScope {
 public:
  explicit StepScope(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StepScope() { sqlite3_reset(stmt_); }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// SQLITE_STATIC: the caller's text outlives the step, and every call rebinds. A null
// pointer would bind SQL NULL, so an empty view becomes an empty text.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                      SQLITE_UTF8);
}

void BindKey(sqlite3_stmt* stmt, std::string_view key) { BindText(stmt, 1, key); }

class SqlitePreferences final : public Preferences {
 public:
  SqlitePreferences(DbHandle db, Statement get, Statement upsert, Statement has,
                    Statement remove, Statement remove_all, std::string file)
      : db_(std::move(db)),
        get_(std::move(get)),
        upsert_(std::move(upsert)),
        has_(std::move(has)),
        remove_(std::move(remove)),
        remove_all_(std::move(remove_all)),
        file_(std::move(file)) {}

  ~SqlitePreferences() override {
    // Statements must go before the connection can close.
    get_.reset();
    upsert_.reset();
    has_.reset();
    remove_.reset();
    remove_all_.reset();
  }

  int GetInt(std::string_view key, int fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sqlite3_stmt* stmt = get_.get();
    StepScope scope(stmt);
    if (!FindRow(stmt, key, Kind::Int) || sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) {
      return fallback;
    }
    sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      return fallback;
    }
    return static_cast<int>(value);
  }

  float GetFloat(std::string_view key, float fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sqlite3_stmt* stmt = get_.get();
    StepScope scope(stmt);
    if (!FindRow(stmt, key, Kind::Float)) return fallback;
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_FLOAT:
        // Every float is exactly representable as a double, so this is lossless.
        return static_cast<float>(sqlite3_column_double(stmt, 1));
      case SQLITE_NULL:
        // SQLite stores a bound NaN as NULL.
        return std::numeric_limits<float>::quiet_NaN();
      default:
        return fallback;
    }
  }

  std::string GetString(std::string_view key, std::string_view fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sqlite3_stmt* stmt = get_.get();
    StepScope scope(stmt);
    if (!FindRow(stmt, key, Kind::Text) || sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
      return std::string(fallback);
    }
    const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
    int size = sqlite3_column_bytes(stmt, 1);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
  }

  void SetInt(std::string_view key, int value) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sqlite3_stmt* stmt = upsert_.get();
    sqlite3_bind_int(stmt, 3, value);
    Upsert(stmt, key, Kind::Int);
  }

  void SetFloat(std::string_view key, float value) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sqlite3_stmt* stmt = upsert_.get();
    sqlite3_bind_double(stmt, 3, static_cast<double>(value));
    Upsert(stmt, key, Kind::Float);
  }

  void SetString(std::string_view key, std::string_view value) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sqlite3_stmt* stmt = upsert_.get();
    BindText(stmt, 3, value);
    Upsert(stmt, key, Kind::Text);
  }

  void WriteAtomically(const std::function<void()>& writes) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (batch_depth_ > 0) {
      writes();
      return;
    }
    const bool began = Exec("BEGIN IMMEDIATE", "begin a batch of preferences");
    ++batch_depth_;
    writes();
    --batch_depth_;
    if (began && !Exec("COMMIT", "save a batch of preferences")) Exec("ROLLBACK", "undo a failed batch of preferences");
  }

  bool HasKey(std::string_view key) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sqlite3_stmt* stmt = has_.get();
    StepScope scope(stmt);
    BindKey(stmt, key);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) ReportReadFailure(key);
    return false;
  }

  void DeleteKey(std::string_view key) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sqlite3_stmt* stmt = remove_.get();
    StepScope scope(stmt);
    BindKey(stmt, key);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      log::Error("cannot delete preference '{}' from '{}': {}", key, file_,
                 sqlite3_errmsg(db_.get()));
    }
  }

  void DeleteAll() override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sqlite3_stmt* stmt = remove_all_.get();
    StepScope scope(stmt);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      log::Error("cannot delete the preferences in '{}': {}", file_, sqlite3_errmsg(db_.get()));
    }
  }

 private:
  // Leaves the statement on the key's row when it exists with the wanted kind.
  bool FindRow(sqlite3_stmt* stmt, std::string_view key, Kind kind) const {
    BindKey(stmt, key);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return sqlite3_column_int(stmt, 0) == static_cast<int>(kind);
    if (rc != SQLITE_DONE) ReportReadFailure(key);
    return false;
  }

  // The value is bound by the caller; autocommit makes the single statement one durable
  // transaction before this returns.
  void Upsert(sqlite3_stmt* stmt, std::string_view key, Kind kind) {
    StepScope scope(stmt);
    BindKey(stmt, key);
    sqlite3_bind_int(stmt, 2, static_cast<int>(kind));
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      log::Error("cannot save preference '{}' to '{}': {}", key, file_,
                 sqlite3_errmsg(db_.get()));
    }
  }

  bool Exec(const char* sql, std::string_view what) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    log::Error("cannot {} in '{}': {}", what, file_, sqlite3_errmsg(db_.get()));
    return false;
  }

  void ReportReadFailure(std::string_view key) const {
    log::Error("cannot read preference '{}' from '{}': {}", key, file_,
               sqlite3_errmsg(db_.get()));
  }

  // Recursive: the writes of an atomic batch take it again inside the batch.
  mutable std::recursive_mutex mutex_;
  int batch_depth_ = 0;
  DbHandle db_;
  Statement get_;
  Statement upsert_;
  Statement has_;
  Statement remove_;
  Statement remove_all_;
  std::string file_;
};

struct OpenFailure {
  std::string cause;
  // Another connection holds the file: it is not damaged, so it must not be moved.
  bool in_use = false;
};

struct OpenAttempt {
  std::unique_ptr<Preferences> store;
  OpenFailure failure;
};

bool IsInUse(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

OpenAttempt Fail(sqlite3* db, int rc, std::string_view what) {
  std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return {nullptr, {fmt::format("{}: {}", what, detail), IsInUse(rc)}};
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

// Decided without SQLite: opening a foreign file would let it reset the -shm sibling and
// discard a -wal sibling it cannot read, and those must be moved aside as found.
bool HasForeignHeader(const std::filesystem::path& file) {
  static constexpr char kMagic[] = "SQLite format 3";  // includes the terminating NUL
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  char header[sizeof kMagic] = {};
  in.read(header, sizeof header);
  if (in.gcount() == 0) return false;  // an empty file is a valid empty database
  return in.gcount() != static_cast<std::streamsize>(sizeof header) ||
         std::memcmp(header, kMagic, sizeof header) != 0;
}

bool PrepareAll(sqlite3* db, Statement (&statements)[5], int& rc) {
  const char* sql[5] = {kGetSql, kUpsertSql, kHasSql, kDeleteSql, kDeleteAllSql};
  for (int i = 0; i < 5; ++i) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v3(db, sql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    statements[i].reset(stmt);
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

OpenAttempt TryOpen(const std::filesystem::path& file) {
  if (HasForeignHeader(file)) return {nullptr, {"not an SQLite database: unrecognised header"}};

  const std::string name = file.string();
  sqlite3* raw = nullptr;
  // The store serialises its own calls, so SQLite's per-connection mutex is redundant.
  int rc = sqlite3_open_v2(name.c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) return Fail(raw, rc, "cannot open");
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Until the file is known good, closing must not fold its log into it.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    return {nullptr, {"the file is read-only", false}};
  }

  // Everything up to the table check only reads, so a damaged file is moved aside as found.
  std::optional<std::string> check = QueryText(db.get(), "PRAGMA quick_check", rc);
  if (!check) return Fail(db.get(), rc, "cannot read");
  if (*check != "ok") return {nullptr, {fmt::format("integrity check failed: {}", *check)}};
  std::optional<std::string> existing =
      QueryText(db.get(), "SELECT type FROM sqlite_schema WHERE name = 'prefs'", rc);
  if (!existing) return Fail(db.get(), rc, "cannot read the schema");
  Statement statements[5];
  if (!existing->empty() && !PrepareAll(db.get(), statements, rc)) {
    return Fail(db.get(), rc, "unusable preferences table");
  }

  std::optional<std::string> mode = QueryText(db.get(), "PRAGMA journal_mode=WAL", rc);
  if (!mode) return Fail(db.get(), rc, "cannot enable write-ahead logging");
  if (*mode != "wal") {
    return {nullptr, {fmt::format("cannot enable write-ahead logging (mode stays '{}')", *mode)}};
  }
  rc = sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot set synchronous mode");
  if (existing->empty()) {
    rc = sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot create the preferences table");
    if (!PrepareAll(db.get(), statements, rc)) {
      return Fail(db.get(), rc, "unusable preferences table");
    }
  }
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  return {std::make_unique<SqlitePreferences>(
              std::move(db), std::move(statements[0]), std::move(statements[1]),
              std::move(statements[2]), std::move(statements[3]), std::move(statements[4]),
              name),
          {}};
}

}  // namespace

std::unique_ptr<Preferences> OpenPreferencesFile(const std::filesystem::path& file) {
  std::error_code ec;
  // An absolute name can never be read by SQLite as a "file:" URI with options.
  std::filesystem::path path = std::filesystem::absolute(file, ec);
  if (ec) path = file;
  const std::string name = path.string();

  const std::filesystem::path folder = path.parent_path();
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      log::Error("cannot create the folder '{}' for preferences file '{}': {}; keeping "
                 "preferences in memory for this run",
                 folder.string(), name, ec.message());
      return MakeMemoryPreferences();
    }
  }

  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status)) {
    // Not a save, and possibly someone's folder: leave it where it is.
    log::Error("preferences file '{}' is a folder; keeping preferences in memory for this run",
               name);
    return MakeMemoryPreferences();
  }
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  OpenAttempt first = TryOpen(path);
  if (first.store) return std::move(first.store);

  if (!existed) {
    log::Error("cannot create preferences file '{}': {}; keeping preferences in memory for "
               "this run",
               name, first.failure.cause);
    return MakeMemoryPreferences();
  }
  if (first.failure.in_use) {
    log::Error("preferences file '{}' is in use ({}); keeping preferences in memory for "
               "this run",
               name, first.failure.cause);
    return MakeMemoryPreferences();
  }

  MoveAsideResult moved = MoveAside(path);
  if (!moved.error.empty()) {
    log::Error("preferences file '{}' is unusable ({}) and could not be moved aside ({}); "
               "keeping preferences in memory for this run",
               name, first.failure.cause, moved.error);
    return MakeMemoryPreferences();
  }

  OpenAttempt fresh = TryOpen(path);
  if (!fresh.store) {
    log::Error("preferences file '{}' is unusable ({}); moved it to '{}', but a fresh store "
               "could not be started ({}); keeping preferences in memory for this run",
               name, first.failure.cause, moved.moved_to.string(), fresh.failure.cause);
    return MakeMemoryPreferences();
  }
  log::Error("preferences file '{}' is unusable ({}); moved it to '{}' and started a fresh "
             "store",
             name, first.failure.cause, moved.moved_to.string());
  return std::move(fresh.store);
}

}  // namespace parklot
