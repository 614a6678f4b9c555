#pragma once
// Helpers shared by the preferences tests: temp folders, raw file access, logged errors.

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log.h"

namespace parklot::prefs_test {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards. mkdtemp touches no SQLite state, so the
// fork test can still fork before the parent opens a database.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "parklot-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<LogLine> ErrorLines() {
  std::vector<LogLine> errors;
  for (LogLine& line : log::TakeLines()) {
    if (line.level == LogLevel::Error) errors.push_back(std::move(line));
  }
  return errors;
}

// The log lines taken since the last call, one to a line, each marked "E " or "I " by level:
// what a child process hands its parent.
inline std::string TakeLinesAsText() {
  std::string text;
  for (const LogLine& line : log::TakeLines()) text += (line.level == LogLevel::Error ? "E " : "I ") + line.text + "\n";
  return text;
}

// Everything a child writes to the pipe until it closes its end.
inline std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return text;
}

// Runs one query on a file with plain SQLite and returns the first column of each row.
inline std::vector<std::string> QueryFile(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, sql,
        [](void* out, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
          return 0;
        },
        &rows, nullptr);
  }
  sqlite3_close(db);
  return rows;
}
}  // namespace parklot::prefs_test
