// The game's data files on a real file system: a write replaces the file
// whole or not at all, and a failure names the file and the reason and
// leaves the old content and no temporary file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/files/Files.h"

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

// How `messageOf` runs its action.
enum class Runner {
  Here,
  // As the user nobody: root may read and write anything, so a permission
  // is only seen with the privileges dropped.
  AsNobody,
  // In a child that a wait of seconds or a gigabyte of memory ends, so
  // that a read that would hang or flood fails the test instead.
  Bounded,
};

// What `action` throws (its message, "no error" when it throws nothing).
std::string messageOf(const std::function<void()>& action, Runner runner) {
  auto run = [&] {
    try {
      action();
    } catch (const FatalError& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  if (runner == Runner::Here) return run();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(pipeFds[0]);
    if (runner == Runner::Bounded) {
      alarm(5);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
      // A read without a limit shows as a child that runs out of memory;
      // the sanitizers reserve far more address space than this, so under
      // them only the alarm bounds the read.
      const rlimit memory{1ul << 30, 1ul << 30};
      setrlimit(RLIMIT_AS, &memory);
#endif
    } else if (geteuid() == 0 && (setgroups(0, nullptr) != 0 ||
                                  setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(2);
    }
    std::string message = run();
    [[maybe_unused]] ssize_t n =
        write(pipeFds[1], message.data(), message.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string message;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    message.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return message;
}

TEST_F(GameDirectory, AReadOnlyDirectoryIsAFatalErrorAndChangesNothing) {
  LinuxPlatform platform(headless());
  const std::string cfg = path("kavrin.cfg");
  platform.writeFile(cfg, "plany\r\n");
  chmod(dir_.c_str(), 0555);
  const std::string message = messageOf(
      [&] { platform.writeFile(cfg, "wplay /q\r\n"); }, Runner::AsNobody);
  EXPECT_EQ(message, "cannot write " + cfg + ": Permission denied");
  EXPECT_EQ(content("kavrin.cfg"), "plany\r\n");
  EXPECT_EQ(names(), std::set<std::string>{"kavrin.cfg"});
}

struct UnreadableCase {
  std::string name;
  // Makes the file at the path unreadable; returns the path to read.
  std::function<std::string(const std::string& path)> make;
  bool asNobody;
  std::string reason;
};
void PrintTo(const UnreadableCase& row, std::ostream* out) { *out << row.name; }

class UnreadableFile : public GameDirectory,
                       public ::testing::WithParamInterface<UnreadableCase> {};

// Only a file that is not there reads as nothing: one that is there but
// cannot be read is an error that names it, and it stays as it was.
TEST_P(UnreadableFile, IsAFatalErrorNamingTheFileAndTheReason) {
  LinuxPlatform platform(headless());
  chmod(dir_.c_str(), 0755);
  const std::string sav = GetParam().make(path("kavrin.sav"));
  const std::string message = messageOf(
      [&] {
        std::optional<std::string> content = platform.readFile(sav);
        throw FatalError(content ? "read " + *content : "missing");
      },
      GetParam().asNobody ? Runner::AsNobody : Runner::Here);
  EXPECT_EQ(message, "cannot read " + sav + ": " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, UnreadableFile,
    ::testing::Values(
        UnreadableCase{"NoPermission",
                       [](const std::string& sav) {
                         std::ofstream(sav) << "72\r\n";
                         chmod(sav.c_str(), 0);
                         return sav;
                       },
                       true, "Permission denied"},
        UnreadableCase{"ADirectory",
                       [](const std::string& sav) {
                         mkdir(sav.c_str(), 0755);
                         return sav;
                       },
                       false, "Is a directory"},
        // Reading a process's memory from address 0 fails as a disk would.
        UnreadableCase{
            "AnInputOutputError",
            [](const std::string&) { return std::string("/proc/self/mem"); },
            false, "Input/output error"}),
    [](const auto& row) { return row.param.name; });

TEST_F(GameDirectory, NoFileOrALinkToNoFileReadsAsNothing) {
  LinuxPlatform platform(headless());
  EXPECT_EQ(platform.readFile(path("kavrin.sav")), std::nullopt);
  ASSERT_EQ(symlink("nowhere.sav", path("kavrin.sav").c_str()), 0);
  EXPECT_EQ(platform.readFile(path("kavrin.sav")), std::nullopt);
}

// The files the programs read, each with the most that is read of it.
struct DataFileCase {
  std::string name;
  std::size_t limit;
  std::string tooLarge;  // the reason given for a file past the limit
};
const DataFileCase dataFiles[] = {
    {"kavrin.cfg", longestCommandLine + 2, "larger than 131073 bytes"},
    {"kavrin.sav", 64 * 1024, "larger than 64 KiB"},
    {"kavrin.txt", 64 * 1024, "larger than 64 KiB"},
};

// What is found where a data file should be, made at `path`.
struct OddFileCase {
  std::string name;
  std::function<void(const std::string& path, std::size_t limit)> make;
  std::string reason;  // empty: the data file's own reason for its size
};
void PrintTo(const OddFileCase& row, std::ostream* out) { *out << row.name; }

class OddFile : public GameDirectory,
                public ::testing::WithParamInterface<OddFileCase> {};

// A pipe with no writer, a device that never ends, a directory and a file
// too large for what it should hold are each a file that cannot be read,
// named, found out at once (without waiting or filling the memory).
TEST_P(OddFile, IsAFileThatCannotBeReadFoundOutAtOnce) {
  LinuxPlatform platform(headless());
  for (const DataFileCase& file : dataFiles) {
    const std::string at = path(file.name);
    GetParam().make(at, file.limit);
    const std::string message = messageOf(
        [&] {
          std::optional<std::string> content = platform.readFile(at);
          throw FatalError(content ? "read " + std::to_string(content->size())
                                   : "missing");
        },
        Runner::Bounded);
    const std::string reason =
        GetParam().reason.empty() ? file.tooLarge : GetParam().reason;
    EXPECT_EQ(message, "cannot read " + at + ": " + reason) << file.name;
    fs::remove(at);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddFile,
    ::testing::Values(OddFileCase{"ANamedPipe",
                                  [](const std::string& at, std::size_t) {
                                    mkfifo(at.c_str(), 0644);
                                  },
                                  "not a regular file"},
                      OddFileCase{"ALinkToADevice",
                                  [](const std::string& at, std::size_t) {
                                    symlink("/dev/zero", at.c_str());
                                  },
                                  "not a regular file"},
                      OddFileCase{"ADirectory",
                                  [](const std::string& at, std::size_t) {
                                    mkdir(at.c_str(), 0755);
                                  },
                                  "Is a directory"},
                      // Sparse: it takes no room on the disk.
                      OddFileCase{"OneByteTooLarge",
                                  [](const std::string& at, std::size_t limit) {
                                    std::ofstream{at};
                                    truncate(at.c_str(),
                                             static_cast<off_t>(limit + 1));
                                  },
                                  ""}),
    [](const auto& row) { return row.param.name; });

TEST_F(GameDirectory, AFileOfTheLimitIsReadWhole) {
  LinuxPlatform platform(headless());
  for (const DataFileCase& file : dataFiles) {
    std::ofstream(path(file.name)) << std::string(file.limit, 'x');
    const std::optional<std::string> content =
        platform.readFile(path(file.name));
    ASSERT_TRUE(content) << file.name;
    EXPECT_EQ(content->size(), file.limit) << file.name;
  }
}

// Nothing but a regular file is replaced: a pipe stays a pipe (as a link
// to a device stays one, which this test cannot risk replacing).
TEST_F(GameDirectory, AWriteOverAPipeIsRefusedAndLeavesIt) {
  LinuxPlatform platform(headless());
  const std::string cfg = path("kavrin.cfg");
  ASSERT_EQ(mkfifo(cfg.c_str(), 0644), 0);
  const std::string message =
      messageOf([&] { platform.writeFile(cfg, "wplay /q\r\n"); }, Runner::Here);
  EXPECT_EQ(message, "cannot write " + cfg + ": not a regular file");
  struct stat st {};
  ASSERT_EQ(lstat(cfg.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(names(), std::set<std::string>{"kavrin.cfg"});
}

struct KeptFileCase {
  std::string name;
  mode_t mode;
  bool asNobody;
};
void PrintTo(const KeptFileCase& row, std::ostream* out) { *out << row.name; }

class KeptFile : public GameDirectory,
                 public ::testing::WithParamInterface<KeptFileCase> {};

// A rename would replace any file in a writable directory: the file's own
// permissions are asked first.
TEST_P(KeptFile, IsNotReplacedAndStaysAsItWas) {
  if (GetParam().name == "SomeoneElses" && geteuid() != 0) {
    GTEST_SKIP() << "needs a file of another user: run as root";
  }
  LinuxPlatform platform(headless());
  chmod(dir_.c_str(), 0777);
  const std::string sav = path("kavrin.sav");
  std::ofstream(sav) << "68\r\n";
  chmod(sav.c_str(), GetParam().mode);
  const std::string message =
      messageOf([&] { platform.writeFile(sav, "80\r\n"); },
                GetParam().asNobody ? Runner::AsNobody : Runner::Here);
  EXPECT_EQ(message, "cannot write " + sav + ": Permission denied");
  chmod(sav.c_str(), 0644);  // for this test to read it back
  EXPECT_EQ(content("kavrin.sav"), "68\r\n");
  EXPECT_EQ(names(), std::set<std::string>{"kavrin.sav"});
}

INSTANTIATE_TEST_SUITE_P(Files, KeptFile,
                         ::testing::Values(
                             // No write bit at all: kept even by root.
                             KeptFileCase{"ReadOnly", 0444, false},
                             KeptFileCase{"NoBitsAtAll", 0, false},
                             KeptFileCase{"ReadOnlyForAnOrdinaryUser", 0444,
                                          true},
                             // Another user's file in a directory open to all.
                             KeptFileCase{"SomeoneElses", 0644, true}),
                         [](const auto& row) { return row.param.name; });

struct LinkCase {
  std::string name;
  // The link's text, the target's path from the game directory, and
  // whether the target is there before the write.
  std::string linkText;
  std::string target;
  bool targetThere;
};
void PrintTo(const LinkCase& row, std::ostream* out) { *out << row.name; }

class LinkedFile : public GameDirectory,
                   public ::testing::WithParamInterface<LinkCase> {};

// A link is followed and its target replaced: the link stays a link, and
// the temporary file and the backups are made beside the target.
TEST_P(LinkedFile, ItsTargetIsReplacedAndItsBackupsKeptBesideIt) {
  LinuxPlatform platform(headless());
  fs::create_directory(dir_ / "elsewhere");
  fs::create_directory(dir_ / "deeper");
  const LinkCase& row = GetParam();
  std::string linkText = row.linkText;
  if (linkText.starts_with("/")) linkText = dir_.string() + linkText;
  if (row.targetThere) std::ofstream(path(row.target)) << "old";
  if (row.name == "AChainOfLinks") {
    ASSERT_EQ(symlink("../elsewhere/real.sav", path("deeper/hop").c_str()), 0);
  }
  const std::string sav = path("kavrin.sav");
  ASSERT_EQ(symlink(linkText.c_str(), sav.c_str()), 0);

  platform.writeFile(sav, "new");
  struct stat st {};
  ASSERT_EQ(lstat(sav.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(content(row.target), "new");
  EXPECT_EQ(platform.readFile(sav), "new");

  EXPECT_EQ(platform.keepBackup(sav, "first"),
            fs::canonical(path(row.target)).string() + ".bak");
  EXPECT_EQ(platform.keepBackup(sav, "second"),
            fs::canonical(path(row.target)).string() + ".bak.1");
  EXPECT_EQ(content(row.target + ".bak"), "first");
  EXPECT_EQ(content(row.target + ".bak.1"), "second");
  EXPECT_EQ(content(row.target), "new");

  std::set<std::string> beside;
  for (const auto& entry : fs::directory_iterator(dir_ / "elsewhere")) {
    beside.insert(entry.path().filename().string());
  }
  EXPECT_EQ(beside, (std::set<std::string>{"real.sav", "real.sav.bak",
                                           "real.sav.bak.1"}));
  EXPECT_EQ(names(),
            (std::set<std::string>{"kavrin.sav", "elsewhere", "deeper"}));
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedFile,
    ::testing::Values(
        LinkCase{"Relative", "elsewhere/real.sav", "elsewhere/real.sav", true},
        LinkCase{"Absolute", "/elsewhere/real.sav", "elsewhere/real.sav", true},
        LinkCase{"ToAFileNotYetThere", "elsewhere/real.sav",
                 "elsewhere/real.sav", false},
        LinkCase{"AChainOfLinks", "deeper/hop", "elsewhere/real.sav", true}),
    [](const auto& row) { return row.param.name; });

TEST_F(GameDirectory, ABackupNeverReplacesOneThatIsThere) {
  LinuxPlatform platform(headless());
  const std::string sav = path("kavrin.sav");
  std::ofstream(path("kavrin.sav.bak")) << "earlier";
  mkdir(path("kavrin.sav.bak.1").c_str(), 0755);  // a name taken by anything
  EXPECT_EQ(platform.keepBackup(sav, "damaged"), sav + ".bak.2");
  EXPECT_EQ(content("kavrin.sav.bak"), "earlier");
  EXPECT_EQ(content("kavrin.sav.bak.2"), "damaged");
  EXPECT_EQ(names(),
            (std::set<std::string>{"kavrin.sav.bak", "kavrin.sav.bak.1",
                                   "kavrin.sav.bak.2"}));
}

// A kavrin.cfg too large to be read is kept as it stands, beside the
// choice that replaces it, under the first free backup name: a 100 GiB
// sparse file as well, which is not copied (the backup is the same file).
TEST_F(GameDirectory, AnUnreadableFileIsKeptWholeBeforeItIsReplaced) {
  LinuxPlatform platform(headless());
  const std::string cfg = path("kavrin.cfg");
  std::ofstream(path("kavrin.cfg.bak")) << "earlier";
  const std::pair<off_t, std::string> cases[] = {
      {static_cast<off_t>(files::readLimitFor(cfg) + 1), ".bak.1"},
      {off_t{100} << 30, ".bak.2"}};
  for (const auto& [size, suffix] : cases) {
    SCOPED_TRACE(size);
    fs::remove(cfg);
    std::ofstream{cfg} << "plany";
    ASSERT_EQ(truncate(cfg.c_str(), size), 0);
    struct stat old {};
    ASSERT_EQ(stat(cfg.c_str(), &old), 0);
    EXPECT_THROW(platform.readFile(cfg), FatalError);

    const std::optional<std::string> backup =
        platform.replaceKeepingOld(cfg, "wplay /q\r\n");
    const std::string expected = cfg + suffix;
    EXPECT_EQ(backup, expected);
    struct stat kept {};
    ASSERT_EQ(stat(expected.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, old.st_ino);
    EXPECT_EQ(kept.st_size, size);
    EXPECT_EQ(platform.readFile(cfg), "wplay /q\r\n");
  }
  EXPECT_EQ(content("kavrin.cfg.bak"), "earlier");
  EXPECT_EQ(names(),
            (std::set<std::string>{"kavrin.cfg", "kavrin.cfg.bak",
                                   "kavrin.cfg.bak.1", "kavrin.cfg.bak.2"}));
}

// What cannot be replaced is not set aside either: the write's own
// message, and the file left as it was, alone.
TEST_F(GameDirectory, AnUnreadableFileThatCannotBeReplacedIsLeftAlone) {
  LinuxPlatform platform(headless());
  const std::string cfg = path("kavrin.cfg");
  const std::pair<std::function<void()>, std::string> kinds[] = {
      {[&] { mkdir(cfg.c_str(), 0755); }, "Is a directory"},
      {[&] { mkfifo(cfg.c_str(), 0644); }, "not a regular file"},
      {[&] {
         std::ofstream{cfg} << "plany\r\n";
         chmod(cfg.c_str(), 0);
       },
       "Permission denied"},
  };
  for (const auto& [make, reason] : kinds) {
    SCOPED_TRACE(reason);
    make();
    struct stat before {};
    ASSERT_EQ(lstat(cfg.c_str(), &before), 0);
    const std::string message = messageOf(
        [&] { platform.replaceKeepingOld(cfg, "wplay /q\r\n"); }, Runner::Here);
    EXPECT_EQ(message, "cannot write " + cfg + ": " + reason);
    struct stat after {};
    ASSERT_EQ(lstat(cfg.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(names(), std::set<std::string>{"kavrin.cfg"});
    fs::remove(cfg);
  }
}

// A writer holds a lock on its temporary file until it has been renamed:
// one nobody holds was left by a writer that was killed, whatever process
// id its name carries.
TEST_F(GameDirectory, TemporaryFilesNoWriterHoldsAreRemovedAtStart) {
  fs::create_directory(dir_ / "elsewhere");
  ASSERT_EQ(symlink("elsewhere/real.sav", path("kavrin.sav").c_str()), 0);
  const std::set<std::string> debris = {".kavrin.cfg.4242.0.tmp",
                                        ".kavrin.sav.1.17.tmp",
                                        ".kavrin.sav.bak.99999.3.tmp"};
  const std::set<std::string> kept = {"kavrin.sav", "elsewhere",
                                      ".kavrin.cfg.12.0.tmp" /* held */,
                                      ".kavrin.cfg.tmp", ".kavrin.cfg.1.x.tmp",
                                      "kavrin.cfg.1.2.tmp", ".notes.1.2.txt",
                                      // another program's, of the same form
                                      ".notes.txt.1.2.tmp"};
  for (const std::string& name : debris) std::ofstream(path(name)) << "part";
  for (const std::string& name : kept) {
    if (!fs::exists(path(name))) std::ofstream(path(name)) << "keep";
  }
  std::ofstream(path("elsewhere/.real.sav.5.6.tmp")) << "part";
  std::ofstream(path("elsewhere/.real.sav.bak.5.7.tmp")) << "part";
  std::ofstream(path("elsewhere/.other.sav.5.8.tmp")) << "not its";
  // A writer still at work, in another open file.
  int held = open(path(".kavrin.cfg.12.0.tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  EXPECT_EQ(
      files::removeStaleTemporaries({path("kavrin.cfg"), path("kavrin.sav")}),
      5);
  close(held);
  EXPECT_EQ(names(), kept);
  std::set<std::string> beside;
  for (const auto& entry : fs::directory_iterator(dir_ / "elsewhere")) {
    beside.insert(entry.path().filename().string());
  }
  EXPECT_EQ(beside, (std::set<std::string>{"real.sav", ".other.sav.5.8.tmp"}));
}

// The writer stopped at its rename, as a kill would find it: its temporary
// file is whole and locked, so a start meanwhile leaves it; once the
// writer is killed there, the next start removes it.
TEST_F(GameDirectory,
       AWriterKilledBeforeItsRenameLeavesWhatTheNextStartRemoves) {
#if defined(__x86_64__)
  const std::string sav = path("kavrin.sav");
  std::ofstream(sav) << "old";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    files::replaceWhole(sav, "new");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool atRename = false;
  while (!atRename) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0) break;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) break;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
    user_regs_struct registers{};
    ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
    const auto call = static_cast<long>(registers.orig_rax);
    // The first stop of a call is its entry: the rename has not happened.
    atRename =
        call == SYS_rename || call == SYS_renameat || call == SYS_renameat2;
  }
  if (!atRename) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the writer was not stopped at its rename";
  }
  std::set<std::string> found = names();
  found.erase("kavrin.sav");
  ASSERT_EQ(found.size(), 1u);
  const std::string temporary = *found.begin();
  EXPECT_TRUE(temporary.starts_with(".kavrin.sav.")) << temporary;
  EXPECT_EQ(content(temporary), "new");
  EXPECT_EQ(files::removeStaleTemporaries({sav}), 0);
  EXPECT_TRUE(fs::exists(path(temporary)));

  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(files::removeStaleTemporaries({sav}), 1);
  EXPECT_EQ(names(), std::set<std::string>{"kavrin.sav"});
  EXPECT_EQ(content("kavrin.sav"), "old");
#else
  GTEST_SKIP() << "the writer is stopped at its rename only on x86-64";
#endif
}

// The calls a write makes that decide whether it survives a crash, as the
// kernel saw them: each fsync with the file it flushed, and each rename or
// link, in their order. The write runs in a child traced at every call.
std::vector<std::string> durabilityCalls(const std::function<void()>& write) {
  std::vector<std::string> calls;
  pid_t pid = fork();
  if (pid < 0) return {"no fork"};
  if (pid == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    write();
    _exit(0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return {"lost"};
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0) break;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) break;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_ENTRY) {
      continue;
    }
    const auto call = static_cast<long>(info.entry.nr);
    if (call == SYS_fsync || call == SYS_fdatasync) {
      std::error_code ignored;
      calls.push_back("fsync " +
                      fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" +
                                           std::to_string(info.entry.args[0]),
                                       ignored)
                          .string());
    } else if (call == SYS_renameat || call == SYS_renameat2
#ifdef SYS_rename
               || call == SYS_rename
#endif
    ) {
      calls.push_back("rename");
    } else if (call == SYS_linkat
#ifdef SYS_link
               || call == SYS_link
#endif
    ) {
      calls.push_back("link");
    }
  }
  waitpid(pid, nullptr, WNOHANG);
  return calls;
}

// The new content is on the disk before its name is, and the name before
// the write is done: the temporary file is flushed before it is renamed
// (or linked, for a backup) and the directory after.
TEST_F(GameDirectory, AWriteFlushesTheFileBeforeItsRenameAndTheDirectoryAfter) {
  const std::string sav = path("kavrin.sav");
  std::ofstream(sav) << "old";
  const std::string directory = fs::canonical(dir_).string();
  const struct {
    const char* what;
    std::function<void()> write;
    const char* placed;
  } cases[] = {
      {"replace", [&] { files::replaceWhole(sav, "new"); }, "rename"},
      {"backup", [&] { files::keepBackup(sav, "old"); }, "link"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> calls = durabilityCalls(c.write);
    ASSERT_EQ(calls.size(), 3u)
        << c.what << ": " << ::testing::PrintToString(calls);
    EXPECT_TRUE(calls[0].starts_with("fsync " + directory + "/.kavrin.sav."))
        << c.what << ": " << calls[0];
    EXPECT_TRUE(calls[0].ends_with(".tmp")) << c.what << ": " << calls[0];
    EXPECT_EQ(calls[1], c.placed) << c.what;
    EXPECT_EQ(calls[2], "fsync " + directory) << c.what;
  }
  EXPECT_EQ(content("kavrin.sav"), "new");
  EXPECT_EQ(content("kavrin.sav.bak"), "old");
}

}  // namespace
}  // namespace golf
