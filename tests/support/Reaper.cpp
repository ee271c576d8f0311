// Whatever a test program starts ends with it, however it ends: a failed
// assertion, a crash, or ctest's time-out killing it outright. Before main
// the program marks its environment (GOLF_TEST_PROGRAM), so that every
// process it starts carries the mark, even one that left the program's
// tree as a tmux server does; and it leaves behind a watcher, outside its
// process group and its tree (ctest's time-out ends both), that waits for
// the program to end and then ends everything still carrying the mark.
// What the watcher had to end is named on standard error and, where
// GOLF_LEFTOVERS_LOG names a file, appended to it, so that a test that
// leaves something running is found even when its helpers die with it.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The processes whose environment holds `entry` ("NAME=value") exactly.
std::vector<pid_t> marked(const std::string& entry) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  const pid_t self = getpid();
  while (dirent* e = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || pid == self) continue;
    const std::string environment =
        readAll("/proc/" + std::string(e->d_name) + "/environ");
    for (std::size_t at = 0; at < environment.size();) {
      std::size_t next = environment.find('\0', at);
      if (next == std::string::npos) next = environment.size();
      if (environment.compare(at, next - at, entry) == 0) {
        found.push_back(static_cast<pid_t>(pid));
        break;
      }
      at = next + 1;
    }
  }
  closedir(proc);
  return found;
}

std::string commandLine(pid_t pid) {
  std::string line = readAll("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : line) {
    if (c == '\0') c = ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

void report(const std::string& program, pid_t pid) {
  const std::string line = "left running by " + program + ": " +
                           std::to_string(pid) + " " + commandLine(pid) + "\n";
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  if (const char* log = std::getenv("GOLF_LEFTOVERS_LOG"); log && *log) {
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ignored = write(fd, line.data(), line.size());
      close(fd);
    }
  }
  (void)ignored;
}

// Gives what is ending anyway (a tmux server told to quit, a shell after
// its hang-up) a moment, then ends the rest: politely, then for certain.
void endMarked(const std::string& entry, const std::string& program) {
  auto until = steady_clock::now() + milliseconds(2000);
  std::vector<pid_t> left = marked(entry);
  while (!left.empty() && steady_clock::now() < until) {
    std::this_thread::sleep_for(milliseconds(50));
    left = marked(entry);
  }
  for (pid_t pid : left) {
    report(program, pid);
    kill(pid, SIGTERM);
    kill(pid, SIGCONT);  // a stopped job takes its signal only when woken
  }
  until = steady_clock::now() + milliseconds(2000);
  while (!left.empty() && steady_clock::now() < until) {
    std::this_thread::sleep_for(milliseconds(50));
    left = marked(entry);
  }
  for (pid_t pid : left) kill(pid, SIGKILL);
}

bool alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

void watch(int endOfProgram, pid_t program, const std::string& entry,
           const std::string& name) {
  // The pipe's far end closes when the program and every fork of it that
  // did not exec have ended; the program's own end is checked as well, in
  // case a fork of it lives on.
  pollfd fd{endOfProgram, POLLIN, 0};
  for (;;) {
    const int ready = poll(&fd, 1, 1000);
    if (ready > 0) {
      char byte;
      if (read(endOfProgram, &byte, 1) <= 0) break;
    }
    if (ready < 0 && errno != EINTR) break;
    if (!alive(program)) break;
  }
  endMarked(entry, name);
}

// The program's file name and its arguments (the test it runs).
std::string programName() {
  std::string line = readAll("/proc/self/cmdline");
  const std::size_t slash = line.rfind('/', line.find('\0'));
  if (slash != std::string::npos) line.erase(0, slash + 1);
  for (char& c : line) {
    if (c == '\0') c = ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

struct Reaper {
  Reaper() {
    std::random_device random;
    const std::string value =
        std::to_string(getpid()) + "." + std::to_string(random());
    setenv("GOLF_TEST_PROGRAM", value.c_str(), 1);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t program = getpid();
    const std::string name = programName();
    const pid_t first = fork();
    if (first == 0) {
      // A session of its own, and then not even a child of the program:
      // ctest ends the program's group and every process below it.
      setsid();
      if (fork() != 0) _exit(0);
      close(ends[1]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      signal(SIGPIPE, SIG_IGN);
      signal(SIGHUP, SIG_IGN);
      watch(ends[0], program, "GOLF_TEST_PROGRAM=" + value, name);
      _exit(0);
    }
    close(ends[0]);
    if (first > 0) waitpid(first, nullptr, 0);
    // ends[1] stays open for as long as the program runs.
  }
};

const Reaper reaper;

}  // namespace
