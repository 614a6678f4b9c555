#include "platform/services/event_log.h"

#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parklot {
namespace {

std::string ErrnoText(const char* what) { return fmt::format("{} failed ({})", what, std::strerror(errno)); }

// Appends one line; on failure tells why and leaves the file as it was where it can.
bool AppendLine(const std::filesystem::path& file, std::string line, std::string& error) {
  // Opened for reading too, only to look at the last byte: a line someone else left
  // unterminated must not swallow this record.
  bool can_peek = true;
  int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EACCES) {
    can_peek = false;
    fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd < 0) {
    error = ErrnoText("open");
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = ErrnoText("stat");
    ::close(fd);
    return false;
  }
  const bool regular = S_ISREG(st.st_mode);
  if (regular && can_peek && st.st_size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') line.insert(line.begin(), '\n');
  }
  line.push_back('\n');
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? ErrnoText("write") : "write failed (nothing written)";
      // No half record left behind for the next one to join.
      if (regular && ::ftruncate(fd, st.st_size) != 0) error += "; the partial line stays";
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    error = ErrnoText("close");
    return false;
  }
  return true;
}

}  // namespace

EventLog::EventLog(std::filesystem::path file) : file_(std::move(file)) {}

void EventLog::Append(EventRecord record) {
  std::lock_guard lock(mutex_);
  if (!file_.empty()) Write(record);
  if (records_.size() >= kKeptRecords) records_.erase(records_.begin());
  records_.push_back(std::move(record));
}

std::vector<EventRecord> EventLog::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void EventLog::Write(const EventRecord& record) {
  std::string error;
  if (AppendLine(file_, ToJsonLine(record), error)) {
    if (failing_) log::Info("event log {}: written again", file_.string());
    failing_ = false;
    return;
  }
  if (!failing_) {
    log::Error("event log {}: {}; events are dropped until it can be written again", file_.string(), error);
  }
  failing_ = true;
}

std::string EventLog::ToJsonLine(const EventRecord& record) {
  nlohmann::ordered_json line;
  line["service"] = record.service;
  line["event"] = record.event;
  if (record.level) line["level"] = *record.level;
  if (record.valueToSum) line["value_to_sum"] = *record.valueToSum;
  nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
  for (const auto& p : record.parameters) {
    std::visit([&](const auto& v) { parameters[p.name] = v; }, p.value);
  }
  line["parameters"] = std::move(parameters);
  // Event texts come from the game and its tuning; bytes that are not UTF-8 must not throw.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::filesystem::path EventLogIn(const std::filesystem::path& saveFolder) { return saveFolder / "events.jsonl"; }

}  // namespace parklot
