/*
 * Starts child processes for the tests with fork and exec, and waits for them with a deadline. The
 * display object learns its server's number through a pipe and keeps the process until its
 * destructor ends it. A game run sends the child's output to files in a temporary folder and reads
 * them back once the child is gone, so a long output cannot fill a pipe and stall it. The two meet
 * only in the environment a caller passes, which can name the display.
 */
#include "app/game_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace parklot::testing {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "cannot make a pipe for Xvfb";
    return;
  }
  const std::string screen = std::to_string(kVirtualScreenWidth) + "x" + std::to_string(kVirtualScreenHeight) + "x24";
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // Xvfb picks a free display itself and writes its number to the pipe.
    const std::string fd = std::to_string(fds[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    dup2(null, STDOUT_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  // With the parent's copy of the write end closed, a child that exits without a number ends the
  // pipe, and the read below returns 0 at once instead of waiting out the deadline.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error_ = "cannot start Xvfb";
    return;
  }
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (poll(&wait, 1, 200) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not come up (is the xvfb package installed?)";
    return;
  }
  display_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  // The pid is still -1 when the pipe or the fork failed, and kill with -1 would signal every
  // process it may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

GameRun RunGame(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                std::chrono::seconds timeout) {
  GameRun run;
  char folder[] = "/tmp/parklot-run-XXXXXX";
  if (!mkdtemp(folder)) return run;
  const std::filesystem::path out = std::filesystem::path(folder) / "out";
  const std::filesystem::path err = std::filesystem::path(folder) / "err";

  // Everything the child needs is made before the fork: between fork and exec a child of a
  // process with threads may only make calls that take no lock, and setenv and the heap do.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string name(entry.substr(0, entry.find('=')));
    if (!env.contains(name)) environment.emplace_back(entry);
  }
  // Names in `env` were left out of the copy above, so skipping an empty value here is what unsets
  // it.
  for (const auto& [name, value] : env) {
    if (!value.empty()) environment.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  // These pointers go into the strings themselves, so `environment` must not change from here to
  // the exec.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = PARKLOT_GAME_BINARY;
  std::vector<std::string> copies = args;
  std::vector<char*> argv{binary.data()};
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (pid > 0) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (true) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        // A death by signal is reported the way a shell does: SIGSEGV, 11, gives 139. An exec that
        // failed gives 127.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        // exitCode keeps its -1, and what the game wrote before the kill is still read below.
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return run;
}

}  // namespace parklot::testing
