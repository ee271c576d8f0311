#include "platform/linux/processes/ProcessTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace golf::process_tree {
namespace {

struct Process {
  pid_t pid, parent, group, session;
  char state;
  unsigned long long started;  // in clock ticks since the machine's boot
};

constexpr int stepMs = 10;

void sleepStep() {
  const timespec step{0, stepMs * 1'000'000L};
  nanosleep(&step, nullptr);
}

// A decimal number at `at`, moved past it.
long number(const char*& at, const char* end) {
  while (at < end && *at == ' ') ++at;
  bool negative = at < end && *at == '-';
  if (negative) ++at;
  long value = 0;
  while (at < end && *at >= '0' && *at <= '9')
    value = value * 10 + (*at++ - '0');
  return negative ? -value : value;
}

// /proc/<pid>/stat: "pid (name) state ppid pgrp session ..."; the name
// may hold anything, so the fields are read after its last ')'.
bool readProcess(const char* name, Process& process) {
  char path[64] = "/proc/";
  int at = 6;
  for (const char* c = name; *c != '\0' && at < 50; ++c) path[at++] = *c;
  const char tail[] = "/stat";
  for (const char* c = tail; *c != '\0'; ++c) path[at++] = *c;
  path[at] = '\0';
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  ssize_t n = read(fd, text, sizeof text);
  close(fd);
  if (n <= 0) return false;
  const char* end = text + n;
  const char* close = nullptr;
  for (const char* c = text; c < end; ++c) {
    if (*c == ')') close = c;
  }
  if (close == nullptr || close + 2 >= end) return false;
  const char* field = text;
  process.pid = static_cast<pid_t>(number(field, end));
  field = close + 2;
  process.state = *field++;
  process.parent = static_cast<pid_t>(number(field, end));
  process.group = static_cast<pid_t>(number(field, end));
  process.session = static_cast<pid_t>(number(field, end));
  // tty_nr to itrealvalue come between the session and the start time.
  for (int skipped = 0; skipped < 15; ++skipped) number(field, end);
  process.started = static_cast<unsigned long long>(number(field, end));
  return true;
}

// Calls `visit` for every process there is.
template <typename Visit>
void forEachProcess(Visit&& visit) {
  int dir = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  alignas(8) char buffer[8192];
  for (;;) {
    long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: ino, off, reclen, type, name.
      const char* entry = buffer + at;
      unsigned short length = 0;
      __builtin_memcpy(&length, entry + 16, sizeof length);
      const char* name = entry + 19;
      at += length;
      if (length == 0) break;
      if (name[0] < '1' || name[0] > '9') continue;
      Process process{};
      if (readProcess(name, process)) visit(process);
    }
  }
  close(dir);
}

// The descendants of this process, found from a table of every process's
// parent: static, as the handler of an ending signal has no other memory.
constexpr int tableSize = 16384;
Process table[tableSize];
bool descends[tableSize];
int tableCount = 0;

void readTable() {
  tableCount = 0;
  forEachProcess([](const Process& p) {
    if (tableCount < tableSize) table[tableCount++] = p;
  });
  const pid_t self = getpid();
  for (int i = 0; i < tableCount; ++i) descends[i] = table[i].parent == self;
  // A child of a descendant descends too: spread until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < tableCount; ++i) {
      if (descends[i]) continue;
      for (int j = 0; j < tableCount; ++j) {
        if (descends[j] && table[j].pid == table[i].parent) {
          descends[i] = changed = true;
          break;
        }
      }
    }
  }
}

// The children whose end a wait of the game's is for: their statuses are
// that wait's to take.
constexpr int waitedCapacity = 16;
pid_t waitedPids[waitedCapacity];
int waitedCount = 0;

bool isWaitedFor(pid_t pid) {
  for (int i = 0; i < waitedCount; ++i) {
    if (waitedPids[i] == pid) return true;
  }
  return false;
}

// Reaps the one child `pid` if it has ended, and nothing else.
void reapChild(pid_t pid) {
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG);
}

// Whether `process` is among `stamps`: the same id, started at the same
// moment (an id used again is another process).
bool stamped(const Stamps& stamps, const Process& process) {
  for (int i = 0; i < stamps.count; ++i) {
    if (stamps.pids[i] == process.pid && stamps.started[i] == process.started) {
      return true;
    }
  }
  return false;
}

// In `strays`, which descendants came since `before` by way of this
// process or a process that came since, never by one that was there:
// what a job of the shell left (a setsid job, a daemon it forked), re-
// parented to this process when its own parent ended, but not what a
// helper of an earlier sample started meanwhile. The members of
// `session`, which its hang-up ends, are not counted.
bool strays[tableSize];
void findStrays(const Stamps& before, pid_t session) {
  readTable();
  const pid_t self = getpid();
  for (int i = 0; i < tableCount; ++i) {
    strays[i] =
        descends[i] && table[i].parent == self && !stamped(before, table[i]);
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < tableCount; ++i) {
      if (strays[i] || !descends[i] || stamped(before, table[i])) continue;
      for (int j = 0; j < tableCount; ++j) {
        if (strays[j] && table[j].pid == table[i].parent) {
          strays[i] = changed = true;
          break;
        }
      }
    }
  }
  for (int i = 0; i < tableCount; ++i) {
    if (table[i].session == session) strays[i] = false;
  }
}

// Signals the strays found last; true when any of them still runs.
bool signalStrays(int signalNumber) {
  bool running = false;
  const pid_t self = getpid();
  for (int i = 0; i < tableCount; ++i) {
    if (!strays[i]) continue;
    if (table[i].state == 'Z' || table[i].state == 'X') {
      if (table[i].parent == self) reapChild(table[i].pid);
      continue;
    }
    running = true;
    if (signalNumber != 0) kill(table[i].pid, signalNumber);
  }
  return running;
}

}  // namespace

void becomeSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); }

void waitingFor(pid_t pid) {
  if (pid > 0 && !isWaitedFor(pid) && waitedCount < waitedCapacity) {
    waitedPids[waitedCount++] = pid;
  }
}

void doneWaitingFor(pid_t pid) {
  for (int i = 0; i < waitedCount; ++i) {
    if (waitedPids[i] == pid) {
      waitedPids[i] = waitedPids[--waitedCount];
      return;
    }
  }
}

int reapOrphans() {
  const pid_t self = getpid();
  int reaped = 0;
  forEachProcess([&](const Process& p) {
    if (p.parent == self && p.state == 'Z' && !isWaitedFor(p.pid)) {
      reapChild(p.pid);
      ++reaped;
    }
  });
  return reaped;
}

void stampDescendants(Stamps& stamps) {
  readTable();
  stamps.count = 0;
  for (int i = 0; i < tableCount && stamps.count < Stamps::capacity; ++i) {
    if (!descends[i]) continue;
    stamps.pids[stamps.count] = table[i].pid;
    stamps.started[stamps.count] = table[i].started;
    ++stamps.count;
  }
}

void Groups::add(pid_t group) {
  if (group <= 0) return;
  for (int i = 0; i < count; ++i) {
    if (ids[i] == group) return;
  }
  if (count < capacity) ids[count++] = group;
}

void Groups::signal(int signalNumber) const {
  for (int i = 0; i < count; ++i) kill(-ids[i], signalNumber);
}

void addGroupsOfSession(pid_t session, Groups& groups) {
  if (session <= 0) return;
  forEachProcess([&](const Process& p) {
    if (p.session == session) groups.add(p.group);
  });
}

namespace {

// Whether a process of `session` is still running (not a zombie).
bool sessionRuns(pid_t session) {
  bool runs = false;
  forEachProcess([&](const Process& p) {
    if (p.session == session && p.state != 'Z' && p.state != 'X') runs = true;
  });
  return runs;
}

// Reaps the zombies of `session` that are this process's children: as
// orphans re-parented to it, their status is nobody else's to take.
void reapSession(pid_t session) {
  const pid_t self = getpid();
  forEachProcess([&](const Process& p) {
    if (p.session == session && p.parent == self && p.state == 'Z') {
      reapChild(p.pid);
    }
  });
}

// Waits up to `ms` for `session`, and the strays found since `before`
// when there is a `before`, to have nothing running, reaping `shell` (set
// to 0 once reaped) meanwhile.
bool waitSessionEnded(pid_t session, pid_t& shell, const Stamps* before,
                      int ms) {
  for (int waited = 0;; waited += stepMs) {
    if (shell > 0 && waitpid(shell, nullptr, WNOHANG) == shell) shell = 0;
    bool strayRuns = false;
    if (before != nullptr) {
      findStrays(*before, session);
      strayRuns = signalStrays(0);
    }
    if (!sessionRuns(session) && !strayRuns) return true;
    if (waited >= ms) return false;
    sleepStep();
  }
}

// How long a process that SIGKILL cannot end yet (in the middle of a disk
// access) is waited for before it is left to the system.
constexpr int killedWaitMs = 2000;

}  // namespace

bool stoppedOrGone(pid_t pid) {
  // The id as the name of its directory in /proc.
  char name[16];
  int length = 0;
  for (pid_t rest = pid; rest > 0 && length < 15; rest /= 10) {
    name[length++] = static_cast<char>('0' + rest % 10);
  }
  for (int i = 0; i < length / 2; ++i) {
    const char c = name[i];
    name[i] = name[length - 1 - i];
    name[length - 1 - i] = c;
  }
  name[length] = '\0';
  Process process{};
  if (length == 0 || !readProcess(name, process)) return true;
  return process.state == 'T' || process.state == 't' || process.state == 'Z' ||
         process.state == 'X';
}

void endSession(pid_t session, pid_t foreground, int closeFd, pid_t shell,
                const Stamps* before, int graceMs) {
  if (session <= 0) return;
  Groups groups;
  groups.add(foreground);
  groups.add(session);
  addGroupsOfSession(session, groups);
  groups.signal(SIGHUP);
  groups.signal(SIGCONT);
  // What left the session is not on its terminal: asked to end as the
  // game's own descendants are when it ends.
  if (before != nullptr) {
    findStrays(*before, session);
    signalStrays(SIGTERM);
    signalStrays(SIGCONT);
  }
  if (closeFd >= 0) close(closeFd);
  if (!waitSessionEnded(session, shell, before, graceMs)) {
    // The shell's group holds the shell: a reaped shell's id is not used
    // on its own, as it may be another process's by now.
    addGroupsOfSession(session, groups);
    groups.signal(SIGKILL);
    if (before != nullptr) {
      findStrays(*before, session);
      signalStrays(SIGKILL);
    }
    waitSessionEnded(session, shell, before, killedWaitMs);
  }
  if (shell > 0) waitpid(shell, nullptr, WNOHANG);
  reapSession(session);
}

void endDescendants(int graceMs) {
  const pid_t self = getpid();
  bool asked = false;
  for (int waited = 0; waited <= graceMs + killedWaitMs; waited += stepMs) {
    readTable();
    bool running = false;
    for (int i = 0; i < tableCount; ++i) {
      const Process& p = table[i];
      if (!descends[i]) continue;
      if (p.state == 'Z' || p.state == 'X') {
        if (p.parent == self) reapChild(p.pid);
        continue;
      }
      running = true;
      if (!asked) {
        kill(p.pid, SIGTERM);
        kill(p.pid, SIGCONT);
      } else if (waited >= graceMs) {
        kill(p.pid, SIGKILL);
      }
    }
    if (!running) return;
    asked = true;
    sleepStep();
  }
}

}  // namespace golf::process_tree
