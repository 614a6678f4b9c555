#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/preferences_file.h"

namespace parklot {
namespace {

// A key is nearly always stored already: an update alone finds and rewrites its row, where
// an upsert would first try an insert and then update. A new key takes the insert.
constexpr const char* kUpdateSql = "UPDATE prefs SET kind = ?2, value = ?3 WHERE key = ?1";
constexpr const char* kInsertSql = "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kLoadSql = "SELECT key, kind, value FROM prefs";

std::function<void()>& CommitHook() {
  static std::function<void()> hook;
  return hook;
}

// Resets on every exit path, so no statement keeps a transaction open.
class StepScope {
 public:
  explicit StepScope(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StepScope() { sqlite3_reset(stmt_); }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// SQLITE_STATIC: the caller's text outlives the step, and every call rebinds. A null pointer
// would bind SQL NULL, so an empty view becomes an empty text.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  return Statement(stmt);
}

// The value of one stored row as the getters read it.
PreferenceValues::Value RowValue(sqlite3_stmt* stmt, int kind) {
  const int type = sqlite3_column_type(stmt, 2);
  switch (static_cast<PreferenceKind>(kind)) {
    case PreferenceKind::Int: {
      if (type != SQLITE_INTEGER) break;
      const sqlite3_int64 value = sqlite3_column_int64(stmt, 2);
      if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) break;
      return static_cast<int>(value);
    }
    case PreferenceKind::Float:
      // Every float is exactly a double, so this is lossless; SQLite stores a bound NaN as NULL.
      if (type == SQLITE_FLOAT) return static_cast<float>(sqlite3_column_double(stmt, 2));
      if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
      break;
    case PreferenceKind::Text: {
      if (type != SQLITE_TEXT) break;
      const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 2));
      const int size = sqlite3_column_bytes(stmt, 2);
      return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }
  }
  return std::monostate{};
}

// Changes that must reach the file together: the keys whose value in memory the file does
// not hold yet, and whether everything before them was erased.
struct Change {
  std::set<std::string, std::less<>> keys;
  bool erasedAll = false;

  bool empty() const { return keys.empty() && !erasedAll; }
  bool Overlaps(const Change& other) const {
    if (erasedAll || other.erasedAll) return true;
    for (const std::string& key : other.keys) {
      if (keys.contains(key)) return true;
    }
    return false;
  }
  void Absorb(Change&& other) {
    erasedAll = erasedAll || other.erasedAll;
    keys.merge(other.keys);
  }
};

// The keys an open batch has written, in storage kept from batch to batch: a batch of a few
// keys neither allocates nor frees as it goes.
class BatchKeys {
 public:
  void Add(std::string_view key) {
    for (std::size_t i = 0; i < size_; ++i) {
      if (slots_[i] == key) return;
    }
    if (size_ < slots_.size()) {
      slots_[size_].assign(key);
    } else {
      slots_.emplace_back(key);
    }
    ++size_;
  }
  void EraseAll() {
    size_ = 0;
    erasedAll_ = true;
  }
  void Clear() {
    size_ = 0;
    erasedAll_ = false;
  }
  std::span<const std::string> keys() const { return {slots_.data(), size_}; }
  bool erasedAll() const { return erasedAll_; }
  bool empty() const { return size_ == 0 && !erasedAll_; }
  Change ToChange() const {
    Change change;
    change.keys.insert(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(size_));
    change.erasedAll = erasedAll_;
    return change;
  }

 private:
  std::vector<std::string> slots_;
  std::size_t size_ = 0;
  bool erasedAll_ = false;
};

class FilePreferences final : public Preferences {
 public:
  explicit FilePreferences(OpenSave save)
      : db_(std::move(save.db)),
        values_(std::move(save.values)),
        commits_(save.commits),
        file_(std::move(save.file)),
        update_(Prepare(db_.get(), kUpdateSql)),
        insert_(Prepare(db_.get(), kInsertSql)),
        remove_(Prepare(db_.get(), kDeleteSql)),
        remove_all_(Prepare(db_.get(), kDeleteAllSql)),
        begin_(Prepare(db_.get(), "BEGIN IMMEDIATE")),
        commit_(Prepare(db_.get(), "COMMIT")),
        rollback_(Prepare(db_.get(), "ROLLBACK")) {}

  ~FilePreferences() override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A last try; what still fails was told of when the writes began to fail.
    if (!pending_.empty()) RetryPending();
    // Statements must go before the connection can close.
    for (Statement* stmt : {&update_, &insert_, &remove_, &remove_all_, &begin_, &commit_, &rollback_}) stmt->reset();
  }

  int GetInt(std::string_view key, int fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.GetInt(key, fallback);
  }
  float GetFloat(std::string_view key, float fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.GetFloat(key, fallback);
  }
  std::string GetString(std::string_view key, std::string_view fallback) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.GetString(key, fallback);
  }
  bool HasKey(std::string_view key) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.Has(key);
  }
  PreferenceValues::Map Snapshot() const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return values_.all();
  }

  void SetInt(std::string_view key, int value) override { Put(key, value); }
  void SetFloat(std::string_view key, float value) override { Put(key, value); }
  void SetString(std::string_view key, std::string_view value) override { Put(key, std::string(value)); }

  void DeleteKey(std::string_view key) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!values_.Has(key) && FileMatchesMemory(key)) return;
    values_.Erase(key);
    Changed(key);
  }

  void DeleteAll() override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    values_.Clear();
    if (batch_depth_ > 0) {
      batch_.EraseAll();
      return;
    }
    Change change;
    change.erasedAll = true;
    Save(std::move(change));
  }

  void WriteAtomically(FunctionRef<void()> writes) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (batch_depth_ > 0) {
      writes();
      return;
    }
    // What was written before a throw is in memory already, so it is saved all the same.
    struct Outermost {
      FilePreferences& store;
      ~Outermost() {
        store.batch_depth_ = 0;
        store.SaveBatch();
      }
    } outermost{*this};
    batch_depth_ = 1;
    writes();
  }

 private:
  void Put(std::string_view key, PreferenceValues::Value value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Storing the value the file holds already would be a commit that changes nothing.
    if (Holds(key, value) && FileMatchesMemory(key)) return;
    values_.Put(key, std::move(value));
    Changed(key);
  }

  // Whether memory holds exactly this value: floats by their bits, so 0 and -0 (or two NaNs)
  // are not taken for each other.
  bool Holds(std::string_view key, const PreferenceValues::Value& value) const {
    const PreferenceValues::Value* held = values_.Find(key);
    if (!held || held->index() != value.index()) return false;
    if (const float* f = std::get_if<float>(&value)) {
      return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(*held));
    }
    return *held == value;
  }

  // The file holds what memory holds for the key unless a change the file refused names it.
  // (Inside a batch memory may be ahead, but the batch then names the key already.)
  bool FileMatchesMemory(std::string_view key) const {
    for (const Change& change : pending_) {
      if (change.erasedAll || change.keys.contains(key)) return false;
    }
    return true;
  }

  void Changed(std::string_view key) {
    if (batch_depth_ > 0) {
      batch_.Add(key);
      return;
    }
    // The common write: one value, with nothing waiting to be written again, is one statement
    // (with the header's count, one transaction), written without a list of keys (a heap node
    // a write).
    if (pending_.empty()) {
      const bool ok = header_due_ ? Step(begin_.get()) && Store(key) && BumpCommitCount() && Step(commit_.get())
                                  : Store(key);
      if (ok) {
        Written();
        return;
      }
      Change change;
      change.keys.emplace(key);
      Failed(change);
      pending_.push_back(std::move(change));
      return;
    }
    Change change;
    change.keys.emplace(key);
    Save(std::move(change));
  }

  // The end of the outermost batch. With nothing waiting to be written again, its keys go to
  // the file straight from the batch; a change is made of them only when the file refuses.
  void SaveBatch() {
    if (!batch_.erasedAll() && pending_.empty()) {
      if (!batch_.empty() && !Commit(batch_.keys(), false)) {
        Change change = batch_.ToChange();
        Failed(change);
        pending_.push_back(std::move(change));
      }
    } else {
      Save(batch_.ToChange());
    }
    batch_.Clear();
  }

  // Writes the change, together with every earlier change that failed and shares a key with
  // it: writing a newer value alone would tear the batch that value belongs to.
  void Save(Change change) {
    if (change.empty()) return;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (change.Overlaps(*it)) {
        change.Absorb(std::move(*it));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    if (!Write(change)) {
      pending_.push_back(std::move(change));
      return;
    }
    if (!pending_.empty()) RetryPending();
    if (pending_.empty() && failing_) {
      failing_ = false;
      log::Info("the save '{}' is written again; the progress kept in memory is in it", file_);
    }
  }

  // A write just worked, so there may be room again for what failed before.
  void RetryPending() {
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (Write(*it)) {
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // One transaction. The first commit of every log also bumps the header's commit count, so
  // each log of this save carries the header with the save's identity (the opening checks it
  // to tell a stale log). The log starts afresh only at the store's own checkpoints.
  bool Write(const Change& change) {
    if (Commit(change.keys, change.erasedAll)) return true;
    Failed(change);
    return false;
  }

  // The transaction itself; on failure the caller tells of it.
  template <typename Keys>
  bool Commit(const Keys& keys, bool erasedAll) {
    bool ok = false;
    if (!header_due_ && !erasedAll && std::size(keys) == 1) {
      ok = Store(*std::begin(keys));  // one statement is one transaction
    } else {
      ok = Step(begin_.get());
      if (ok && erasedAll) {
        ok = Step(remove_all_.get());
        for (auto it = values_.all().begin(); ok && it != values_.all().end(); ++it) ok = Store(it->first);
      }
      for (auto it = std::begin(keys); ok && !erasedAll && it != std::end(keys); ++it) ok = Store(*it);
      ok = ok && (!header_due_ || BumpCommitCount()) && Step(commit_.get());
    }
    if (ok) Written();
    return ok;
  }

  void Written() {
    header_due_ = false;
    Committed();
    if (++since_checkpoint_ >= kCommitsPerCheckpoint) Checkpoint();
  }

  void Failed(const Change& change) {
    const std::string cause = DescribeSaveProblem(db_.get(), last_rc_);
    if (!sqlite3_get_autocommit(db_.get())) Step(rollback_.get());
    if (!failing_) {
      failing_ = true;
      log::Error("cannot write {} to the save '{}': {}; progress of this run is kept in memory and saved once "
                 "writing works again",
                 What(change), file_, cause);
    }
  }

  static std::string What(const Change& change) {
    if (change.erasedAll) return "the start-over of the progress";
    if (change.keys.size() == 1) return fmt::format("'{}'", *change.keys.begin());
    return fmt::format("{} values that belong together", change.keys.size());
  }

  bool Store(std::string_view key) {
    const PreferenceValues::Value* value = values_.Find(key);
    if (!value) {
      BindText(remove_.get(), 1, key);
      return Step(remove_.get());
    }
    if (std::holds_alternative<std::monostate>(*value)) return true;  // a row no getter reads stays as the file has it
    if (!Step(Bind(update_.get(), key, *value))) return false;
    return sqlite3_changes(db_.get()) > 0 || Step(Bind(insert_.get(), key, *value));
  }

  static sqlite3_stmt* Bind(sqlite3_stmt* stmt, std::string_view key, const PreferenceValues::Value& value) {
    BindText(stmt, 1, key);
    PreferenceKind kind = PreferenceKind::Text;
    if (const int* i = std::get_if<int>(&value)) {
      kind = PreferenceKind::Int;
      sqlite3_bind_int(stmt, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      kind = PreferenceKind::Float;
      sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
    } else {
      BindText(stmt, 3, std::get<std::string>(value));
    }
    sqlite3_bind_int(stmt, 2, static_cast<int>(kind));
    return stmt;
  }

  // Folds the log into the file and empties it; the next commit starts a new log.
  void Checkpoint() {
    since_checkpoint_ = 0;
    // The next log is written over this one from its start, in the room the file already has:
    // cutting the file back and growing it again cost more than the checkpoint itself, and
    // what lies past the new log's end belongs to an older one, which SQLite never reads.
    if (sqlite3_exec(db_.get(), "PRAGMA wal_checkpoint(RESTART)", nullptr, nullptr, nullptr) == SQLITE_OK) {
      header_due_ = true;
    }
  }

  bool BumpCommitCount() {
    commits_ = commits_ == std::numeric_limits<std::int32_t>::max() ? 1 : commits_ + 1;
    // On the stack: a write allocates nothing of its own.
    char sql[48];
    *fmt::format_to_n(sql, sizeof(sql) - 1, "PRAGMA user_version = {}", commits_).out = '\0';
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) last_rc_ = rc;
    return rc == SQLITE_OK;
  }

  bool Step(sqlite3_stmt* stmt) {
    StepScope scope(stmt);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) last_rc_ = rc;
    return rc == SQLITE_DONE;
  }

  // Recursive: the writes of an atomic batch take it again inside the batch.
  mutable std::recursive_mutex mutex_;
  DbHandle db_;
  PreferenceValues values_;
  std::int32_t commits_;
  std::string file_;
  Statement update_;
  Statement insert_;
  Statement remove_;
  Statement remove_all_;
  Statement begin_;
  Statement commit_;
  Statement rollback_;
  // SQLite's own checkpoints are off (see the opening): the store knows when a log begins.
  static constexpr int kCommitsPerCheckpoint = 1000;
  bool header_due_ = true;
  int since_checkpoint_ = 0;
  int batch_depth_ = 0;
  BatchKeys batch_;
  // Changes the file refused, oldest first; each goes whole or not at all.
  std::vector<Change> pending_;
  bool failing_ = false;
  int last_rc_ = SQLITE_OK;
};

}  // namespace

void SetPreferencesCommitHook(std::function<void()> hook) { CommitHook() = std::move(hook); }

void Committed() {
  if (CommitHook()) CommitHook()();
}

bool LoadRows(sqlite3* db, PreferenceValues& values, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, kLoadSql, -1, &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return false;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const auto* key = static_cast<const char*>(sqlite3_column_blob(stmt.get(), 0));
    const int size = sqlite3_column_bytes(stmt.get(), 0);
    values.Put(std::string_view(key ? key : "", static_cast<std::size_t>(size)),
               RowValue(stmt.get(), sqlite3_column_int(stmt.get(), 1)));
  }
  if (rc != SQLITE_DONE) return false;
  rc = SQLITE_OK;
  return true;
}

std::unique_ptr<Preferences> MakeFilePreferences(OpenSave save) {
  return std::make_unique<FilePreferences>(std::move(save));
}

std::string DescribeSaveProblem(sqlite3* db, int rc) {
  const int err = db ? sqlite3_system_errno(db) : 0;
  if ((rc & 0xff) == SQLITE_FULL || err == ENOSPC || err == EDQUOT) return "the disk is full";
  if (rc == SQLITE_READONLY_DIRECTORY) return "the save folder is read-only";
  if (err == EROFS) return "the disk is read-only";
  if ((rc & 0xff) == SQLITE_READONLY) return "the save file is read-only";
  if (err == EACCES || err == EPERM) return "the game may not write in the save folder";
  if (err == EFBIG) return "the save file has reached the size this system allows";
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return "another copy of the game has it open";
  if ((rc & 0xff) == SQLITE_IOERR) return "the disk reports an input/output error";
  return sqlite3_errstr(rc);
}

}  // namespace parklot
