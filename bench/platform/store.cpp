/*
 * Times the preferences store against a bare SQLite connection for three jobs: one read, one
 * write, and four writes in one transaction. Each benchmark opens a separate database file per
 * side in a scratch folder and hands both operations to Interleave, which times them in
 * alternating blocks and publishes medians. The two write benchmarks then repeat the store's calls
 * alone, untimed, to count heap allocations. The folder is declared first in each, so it is
 * destroyed last, after both databases have let go of their files.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "platform/preferences.h"

namespace parklot {
namespace {

// ---- Preferences store against raw SQLite, in one run ----

namespace fs = std::filesystem;

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "parklot-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer, and `pattern` holds the
    // real folder name only after it succeeds.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the program.
    fs::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

constexpr const char* kBenchKey = "bench.coins";

// The same table and statements the store uses, with nothing around them.
class RawDatabase {
 public:
  explicit RawDatabase(const fs::path& file) {
    // The chain stops at the first failure, so sqlite3_errmsg below describes the step that
    // failed. CREATE TABLE has no IF NOT EXISTS, so the file must be new. NOMUTEX leaves the
    // connection unlocked: one thread at a time may use it.
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                     " value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) ON "
                           "CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = "
                           "excluded.value",
                           -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &select_,
                           nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }
  ~RawDatabase() {
    // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while any is
    // unfinalized.
    sqlite3_finalize(upsert_);
    sqlite3_finalize(select_);
    sqlite3_close(db_);
  }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void Upsert(const char* key, int value) {
    // SQLITE_STATIC makes SQLite keep the pointer rather than copy the text, so `key` must outlive
    // the binding, which sqlite3_reset does not clear. String literals meet that.
    sqlite3_bind_text(upsert_, 1, key, -1, SQLITE_STATIC);
    // Kind 1 marks an integer here; Select returns 0 for a row of any other kind.
    sqlite3_bind_int(upsert_, 2, 1);
    sqlite3_bind_int(upsert_, 3, value);
    if (sqlite3_step(upsert_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
  }

  // One transaction of several rows, as a payment writes them.
  void UpsertAll(const char* const* keys, int count, int value) {
    // BEGIN suspends autocommit, so the upserts share one commit instead of paying for one each.
    // With `value` 7, four keys receive 7, 8, 9 and 10.
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    for (int i = 0; i < count; ++i) Upsert(keys[i], value + i);
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }

  int Select(const char* key) {
    sqlite3_bind_text(select_, 1, key, -1, SQLITE_STATIC);
    int value = 0;
    if (sqlite3_step(select_) == SQLITE_ROW && sqlite3_column_int(select_, 0) == 1) {
      value = sqlite3_column_int(select_, 1);
    }
    // Besides readying the statement for its next binding, the reset ends the read; left open, it
    // would pin a WAL snapshot and hold back checkpoints.
    sqlite3_reset(select_);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // Without this, n / 2 - 1 would wrap around for an empty list.
  if (n == 0) return 0;
  // For 1, 2, 3, 10 this gives (2 + 3) / 2 = 2.5, so one slow round barely shows.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Microseconds per call of `op`, over one block of calls.
template <typename Op>
double TimeBlock(Op& op) {
  // One pair of clock readings is spread over 200 calls, which keeps its cost out of the result: a
  // block of 400 µs reports 2 µs per call.
  constexpr int kCalls = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) op();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / kCalls;
}

// Each iteration is one round: a block of the store's calls and a block of raw SQLite's, in
// alternating order, so that a drift of the machine's speed during the run falls on both
// alike. The counters are the medians over the rounds and their ratio.
template <typename StoreOp, typename RawOp>
void Interleave(benchmark::State& state, StoreOp store, RawOp raw) {
  std::vector<double> store_us;
  std::vector<double> raw_us;
  bool store_first = true;
  // The library's own time per iteration covers both blocks together, so only the counters tell
  // the sides apart.
  for (auto _ : state) {
    if (store_first) {
      store_us.push_back(TimeBlock(store));
      raw_us.push_back(TimeBlock(raw));
    } else {
      raw_us.push_back(TimeBlock(raw));
      store_us.push_back(TimeBlock(store));
    }
    store_first = !store_first;
  }
  const double s = Median(store_us);
  const double r = Median(raw_us);
  state.counters["store_us"] = s;
  state.counters["sqlite_us"] = r;
  // Above 1 the store is slower: 3 µs against 2 µs gives 1.5.
  state.counters["store_per_sqlite"] = r > 0 ? s / r : 0;
}

void BM_ReadIntStoreVsSqlite(benchmark::State& state) {
  BenchFolder folder;
  auto prefs = OpenPreferencesFile(folder / "store.db");
  RawDatabase db(folder / "raw.db");
  prefs->SetInt(kBenchKey, 42);
  db.Upsert(kBenchKey, 42);
  Interleave(
      state, [&] { benchmark::DoNotOptimize(prefs->GetInt(kBenchKey)); },
      [&] { benchmark::DoNotOptimize(db.Select(kBenchKey)); });
}
// The fixed count makes 200 rounds, 100 in each order, and 40,000 timed reads per side.
BENCHMARK(BM_ReadIntStoreVsSqlite)->Iterations(200);

void BM_WriteIntStoreVsSqlite(benchmark::State& state) {
  BenchFolder folder;
  auto prefs = OpenPreferencesFile(folder / "store.db");
  RawDatabase db(folder / "raw.db");
  // Both sides raise this one counter, so each write gives its row a new value.
  int value = 0;
  Interleave(
      state, [&] { prefs->SetInt(kBenchKey, ++value); }, [&] { db.Upsert(kBenchKey, ++value); });
  // The heap allocations of one write of the store, SQLite's own (its malloc) not counted.
  constexpr int kCounted = 200;
  // Counted after the timed rounds, when the store has already made 8,000 writes, so first-use
  // allocations are left out.
  const long before = bench::AllocationsSoFar();
  for (int i = 0; i < kCounted; ++i) prefs->SetInt(kBenchKey, ++value);
  state.counters["store_allocs_per_write"] = static_cast<double>(bench::AllocationsSoFar() - before) / kCounted;
}
BENCHMARK(BM_WriteIntStoreVsSqlite)->Iterations(40);

// A payment's batch: four keys in one transaction, each key longer than a short string.
void BM_WriteBatchStoreVsSqlite(benchmark::State& state) {
  // The literals live as long as the program, as Upsert's binding needs. Both loops over these
  // keys use a literal 4, which must change along with the list.
  static constexpr const char* kKeys[] = {"bench.LotRateFresh", "bench.StatsEarned0", "bench.StatsMinuteMoney",
                                          "bench.Experience"};
  BenchFolder folder;
  auto prefs = OpenPreferencesFile(folder / "store.db");
  RawDatabase db(folder / "raw.db");
  int value = 0;
  auto batch = [&] {
    ++value;
    prefs->WriteAtomically([&] {
      for (int i = 0; i < 4; ++i) prefs->SetInt(kKeys[i], value + i);
    });
  };
  Interleave(state, batch, [&] { db.UpsertAll(kKeys, 4, ++value); });
  constexpr int kCounted = 200;
  const long before = bench::AllocationsSoFar();
  for (int i = 0; i < kCounted; ++i) batch();
  // This is per batch of four writes; divide by four to set it beside store_allocs_per_write.
  state.counters["store_allocs_per_batch"] = static_cast<double>(bench::AllocationsSoFar() - before) / kCounted;
}
BENCHMARK(BM_WriteBatchStoreVsSqlite)->Iterations(40);

}  // namespace
}  // namespace parklot
