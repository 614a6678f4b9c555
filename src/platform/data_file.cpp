#include "platform/data_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parklot {
namespace {

using nlohmann::json;

std::string TooLarge(std::size_t max_bytes) {
  if (max_bytes >= (std::size_t{1} << 20) && max_bytes % (std::size_t{1} << 20) == 0) {
    return fmt::format("cannot be read: it is larger than {} MiB", max_bytes >> 20);
  }
  return fmt::format("cannot be read: it is larger than {} bytes", max_bytes);
}

// Empty when `st` describes a regular file small enough to read.
std::string Refusal(const struct stat& st, std::size_t max_bytes) {
  if (S_ISDIR(st.st_mode)) return "cannot be read: it is a folder, not a file";
  if (S_ISFIFO(st.st_mode)) return "cannot be read: it is a pipe, not a regular file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "cannot be read: it is a device, not a regular file";
  if (S_ISSOCK(st.st_mode)) return "cannot be read: it is a socket, not a regular file";
  if (!S_ISREG(st.st_mode)) return "cannot be read: it is not a regular file";
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) return TooLarge(max_bytes);
  return {};
}

// The library quotes the bytes it last read as they are, which may cut a UTF-8 letter or be
// no UTF-8 at all; a message must stay printable text wherever it goes.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      out += fmt::format("\\x{:02x}", byte);
    }
  }
  return out;
}

std::string CannotRead(int error) { return fmt::format("cannot be read: {}", std::strerror(error)); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Builds the document like nlohmann's own parser, but counts the depth and remembers the way
// down, so a problem can say which field it is in.
class BoundedBuilder final : public nlohmann::json_sax<json> {
 public:
  BoundedBuilder(json& root, JsonProblem& problem, int max_depth)
      : root_(root), problem_(problem), max_depth_(max_depth) {}

  bool null() override { return Put(nullptr); }
  bool boolean(bool value) override { return Put(value); }
  bool number_integer(number_integer_t value) override { return Put(value); }
  bool number_unsigned(number_unsigned_t value) override { return Put(value); }
  bool number_float(number_float_t value, const string_t&) override { return Put(value); }
  bool string(string_t& value) override { return Put(std::move(value)); }
  bool binary(binary_t& value) override { return Put(json::binary(std::move(value))); }

  bool start_object(std::size_t) override { return Open(json::object()); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool key(string_t& value) override {
    open_.back().key = std::move(value);
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t, const std::string& last_token, const nlohmann::detail::exception& error) override {
    if (error.id == 406) {  // the lexer's "number overflow": a number beyond double range
      problem_.field = Path();
      problem_.cause = fmt::format("number {} is out of range", last_token);
    } else {
      // nlohmann opens its messages with "[json.exception.parse_error.101] "; the rest says
      // where (line and column, which beat a field in a text that is not JSON) and why.
      const std::string what = error.what();
      const auto close = what.find("] ");
      problem_.cause =
          fmt::format("is not valid JSON: {}", Printable(close == std::string::npos ? what : what.substr(close + 2)));
    }
    return false;
  }

 private:
  struct Level {
    json* container;
    std::string key;  // the member being read, in an object
  };

  template <typename Value>
  bool Put(Value&& value) {
    Place() = json(std::forward<Value>(value));
    MemberDone();
    return true;
  }

  // The next member of an object is not known until its key is read.
  void MemberDone() {
    if (!open_.empty() && open_.back().container->is_object()) open_.back().key.clear();
  }

  // Where the next value goes.
  json& Place() {
    if (open_.empty()) return root_;
    Level& top = open_.back();
    if (top.container->is_array()) {
      top.container->push_back(nullptr);
      return top.container->back();
    }
    return (*top.container)[top.key];
  }

  bool Open(json empty) {
    if (static_cast<int>(open_.size()) >= max_depth_) {
      problem_.field = Path();
      problem_.cause = fmt::format("arrays and objects are nested deeper than {} levels", max_depth_);
      return false;
    }
    json& placed = Place();
    placed = std::move(empty);
    open_.push_back({&placed, {}});
    return true;
  }

  bool Close() {
    open_.pop_back();
    MemberDone();
    return true;
  }

  // The way to the value being read: open objects by member, open arrays by the index of
  // the element in progress (the one after the last when none is).
  std::string Path() const {
    constexpr std::size_t kShownLevels = 8;  // the way into a runaway nesting is not worth a screenful
    std::string path;
    for (std::size_t i = 0; i < open_.size(); ++i) {
      if (i == kShownLevels) return path + "...";
      const Level& level = open_[i];
      if (level.container->is_array()) {
        const std::size_t size = level.container->size();
        const bool inner_open = i + 1 < open_.size();
        path += fmt::format("[{}]", inner_open && size > 0 ? size - 1 : size);
      } else if (!level.key.empty()) {
        if (!path.empty()) path += '.';
        path += level.key;
      }
    }
    return path;
  }

  json& root_;
  JsonProblem& problem_;
  int max_depth_;
  std::vector<Level> open_;
};

}  // namespace

DataFileText ReadDataFile(const std::filesystem::path& file, std::size_t max_bytes) {
  DataFileText result;
  // Looking before opening keeps a device from being opened at all; the second look, on what
  // was opened, covers a file swapped in between.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    const int error = errno;
    result.outcome = error == ENOENT ? DataFileText::Outcome::Missing : DataFileText::Outcome::Unreadable;
    result.cause = error == ENOENT ? "cannot be read: it does not exist" : CannotRead(error);
    return result;
  }
  if (result.cause = Refusal(st, max_bytes); !result.cause.empty()) return result;

  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    result.cause = CannotRead(errno);
    return result;
  }
  if (::fstat(fd.get(), &st) != 0) {
    result.cause = CannotRead(errno);
    return result;
  }
  if (result.cause = Refusal(st, max_bytes); !result.cause.empty()) return result;

  // The file may still grow while it is read, so the cap holds for the reading too.
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.cause = CannotRead(errno);
      return result;
    }
    if (got == 0) break;
    if (text.size() + static_cast<std::size_t>(got) > max_bytes) {
      result.cause = TooLarge(max_bytes);
      return result;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  result.outcome = DataFileText::Outcome::Read;
  result.text = std::move(text);
  return result;
}

bool ParseJsonDocument(std::string_view text, json& out, JsonProblem& problem, int max_depth) {
  json document;
  BoundedBuilder builder(document, problem, max_depth);
  if (!json::sax_parse(text, &builder)) {
    out = nullptr;
    return false;
  }
  out = std::move(document);
  return true;
}

}  // namespace parklot
