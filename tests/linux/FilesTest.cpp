// The game's data files on a real file system: a write replaces the file
// whole or not at all, and a failure names the file and the reason and
// leaves the old content and no temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/linux/LinuxPlatform.h"

namespace golf {
namespace {

namespace fs = std::filesystem;

class GameDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (fs::temp_directory_path() / "golf-files-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }
  std::string path(const std::string& name) const {
    return (dir_ / name).string();
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      out.insert(entry.path().filename().string());
    }
    return out;
  }
  std::string content(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static LinuxPlatformOptions headless() {
    LinuxPlatformOptions options;
    options.terminal = false;
    options.audio = false;
    return options;
  }

  fs::path dir_;
};

TEST_F(GameDirectory, AWriteReplacesTheWholeFileAndKeepsItsPermissions) {
  LinuxPlatform platform(headless());
  const std::string cfg = path("kavrin.cfg");
  EXPECT_EQ(platform.readFile(cfg), std::nullopt);
  platform.writeFile(cfg, "wplay /q\r\n");
  EXPECT_EQ(content("kavrin.cfg"), "wplay /q\r\n");
  chmod(cfg.c_str(), 0640);
  platform.writeFile(cfg, "nusound /v:10\r\n");
  EXPECT_EQ(platform.readFile(cfg), "nusound /v:10\r\n");
  struct stat st {};
  ASSERT_EQ(stat(cfg.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), std::set<std::string>{"kavrin.cfg"});
  // An empty file is read as empty, not as missing.
  platform.writeFile(cfg, "");
  EXPECT_EQ(platform.readFile(cfg), "");
}

TEST_F(GameDirectory, AWriteThatRunsOutOfRoomLeavesTheOldFile) {
  LinuxPlatform platform(headless());
  const std::string sav = path("kavrin.sav");
  platform.writeFile(sav, "72\r\nPAR\r\n");
  // A file-size limit stands in for a full disk: the write stops part way.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string message;
  try {
    platform.writeFile(sav, std::string(1000, 'x'));
  } catch (const FatalError& error) {
    message = error.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(message, "cannot write " + sav + ": File too large");
  EXPECT_EQ(content("kavrin.sav"), "72\r\nPAR\r\n");
  EXPECT_EQ(names(), std::set<std::string>{"kavrin.sav"});
}

TEST_F(GameDirectory, AReadOnlyDirectoryIsAFatalErrorAndChangesNothing) {
  LinuxPlatform platform(headless());
  const std::string cfg = path("kavrin.cfg");
  platform.writeFile(cfg, "plany\r\n");
  chmod(dir_.c_str(), 0555);
  // Root may write anywhere: the write is tried as an ordinary user then.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipeFds[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::string message = "no error";
    try {
      platform.writeFile(cfg, "wplay /q\r\n");
    } catch (const FatalError& error) {
      message = error.what();
    }
    [[maybe_unused]] ssize_t n =
        write(pipeFds[1], message.data(), message.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string message;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    message.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(message, "cannot write " + cfg + ": Permission denied");
  EXPECT_EQ(content("kavrin.cfg"), "plany\r\n");
  EXPECT_EQ(names(), std::set<std::string>{"kavrin.cfg"});
}

TEST_F(GameDirectory, RenameMovesAFileAsideOrSaysWhyNot) {
  LinuxPlatform platform(headless());
  platform.writeFile(path("kavrin.sav"), "damaged");
  platform.renameFile(path("kavrin.sav"), path("kavrin.bak"));
  EXPECT_EQ(names(), std::set<std::string>{"kavrin.bak"});
  EXPECT_EQ(content("kavrin.bak"), "damaged");
  try {
    platform.renameFile(path("kavrin.sav"), path("kavrin.bak"));
    ADD_FAILURE() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot rename " + path("kavrin.sav") +
                                             " to " + path("kavrin.bak") +
                                             ": No such file or directory");
  }
  EXPECT_EQ(content("kavrin.bak"), "damaged");
}

}  // namespace
}  // namespace golf
