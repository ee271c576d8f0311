// The data files' lock on a real file system: a second program waits for
// it, sees the holder's write once it has it, and nothing is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/Platform.h"
#include "platform/linux/files/FileLock.h"
#include "platform/linux/files/Files.h"

namespace golf {
namespace {

namespace fs = std::filesystem;

class FileLock : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (fs::temp_directory_path() / "golf-lock-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string path(const std::string& name) const {
    return (dir_ / name).string();
  }
  fs::path dir_;
};

// A child takes the lock, tells the parent, and writes the file a while
// later before letting go. The parent's change, asked for meanwhile, runs
// only after that write; reached through a symbolic link from another
// directory, the file is locked in its target's directory.
TEST_F(FileLock, ASecondProgramWaitsAndSeesTheHoldersWrite) {
  for (const bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "through a symbolic link" : "the file itself");
    const std::string file = path("kavrin.sav");
    files::replaceWhole(file, "before\r\n");
    std::string asked = file;
    if (throughLink) {
      fs::create_directories(dir_ / "elsewhere");
      asked = path("elsewhere/kavrin.sav");
      fs::remove(asked);
      fs::create_symlink(file, asked);
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      files::withLock(file, [&] {
        (void)!write(ready[1], "x", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        files::replaceWhole(file, "the holder's\r\n");
      });
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::string seen;
    files::withLock(asked, [&] {
      seen = files::readWhole(asked, files::readLimitFor(asked)).value();
    });
    EXPECT_EQ(seen, "the holder's\r\n");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Nothing beside the files: no lock file, no temporary.
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);  // kavrin.sav and elsewhere/
}

// Whether the thread `tid` of this process is in the system call `number`.
bool inSystemCall(pid_t tid, long number) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long current = -1;
  return static_cast<bool>(in >> current) && current == number;
}

extern "C" void onSignal(int) {}

// A signal while the program waits for the lock (a window resized, a sound
// player ended), caught by a handler that does not restart what it
// interrupts: the wait goes on, and the change runs once the lock is free.
TEST_F(FileLock, ASignalWhileItWaitsDoesNotEndTheWait) {
  const std::string file = path("kavrin.sav");
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    close(ready[0]);
    close(release[1]);
    const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    flock(fd, LOCK_EX);
    (void)!write(ready[1], "x", 1);
    char byte = 0;
    (void)!read(release[0], &byte, 1);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);

  struct sigaction caught {
  }, before{};
  caught.sa_handler = onSignal;  // no SA_RESTART
  sigaction(SIGUSR1, &caught, &before);
  const pid_t waiter = gettid();
  const pthread_t waiterThread = pthread_self();
  std::atomic<bool> done = false;
  std::atomic<bool> interrupted = false;
  std::thread signaller([&] {
    const auto waitUntil = [&](const std::function<bool()>& condition) {
      for (int i = 0; i < 2000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    waitUntil([&] { return done || inSystemCall(waiter, SYS_flock); });
    if (!done) {
      pthread_kill(waiterThread, SIGUSR1);
      interrupted = true;
      // Back in the wait, or out of it with the lock still held elsewhere.
      waitUntil([&] { return done || inSystemCall(waiter, SYS_flock); });
    }
    (void)!write(release[1], "x", 1);
    close(release[1]);
  });
  bool changed = false;
  EXPECT_NO_THROW(files::withLock(file, [&] { changed = true; }));
  done = true;
  signaller.join();
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_TRUE(interrupted) << "never seen waiting for the lock";
  EXPECT_TRUE(changed);
  int status = 0;
  EXPECT_EQ(waitpid(holder, &status, 0), holder);
}

TEST_F(FileLock, AChangeThatFailsLetsTheLockGo) {
  const std::string file = path("kavrin.sav");
  EXPECT_THROW(files::withLock(file, [] { throw FatalError("failed"); }),
               FatalError);
  // Another open of the directory takes the lock at once.
  const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
}

TEST_F(FileLock, AMissingDirectoryIsAFatalErrorNamingTheFile) {
  const std::string file = path("gone/kavrin.sav");
  try {
    files::withLock(file, [] { FAIL() << "ran without the lock"; });
    FAIL() << "no error";
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("gone/kavrin.sav"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace golf
