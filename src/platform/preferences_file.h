#pragma once
// Inside the file-backed preferences store: the pieces its opening and its writing share.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/preference_values.h"
#include "platform/preferences.h"

namespace parklot {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Stored in the kind column so a key read as another type yields the fallback.
enum class PreferenceKind : int { Int = 1, Float = 2, Text = 3 };

// An open save: the connection (holding the file's lock for as long as it lives), the save's
// rows as read at opening, and the commit count its header holds.
struct OpenSave {
  DbHandle db;
  PreferenceValues values;
  std::int32_t commits = 0;
  std::string file;
};

// Reads every row of the open save's table; false (with rc set) when it cannot.
bool LoadRows(sqlite3* db, PreferenceValues& values, int& rc);

// The store that answers reads from memory and writes every change through to the file.
std::unique_ptr<Preferences> MakeFilePreferences(OpenSave save);

// Calls the commit hook, when one is set.
void Committed();

// What keeps a save from being read or written, in the player's words ("the disk is full").
std::string DescribeSaveProblem(sqlite3* db, int rc);

}  // namespace parklot
