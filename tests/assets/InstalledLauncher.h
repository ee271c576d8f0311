// The build installed into a fresh prefix, as a packager or user would,
// for the tests of the launcher it holds: a new user's environment, stand-
// ins for the programs that tell how they were started, and the launcher
// in a terminal.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "assets/Shell.h"
#include "support/Tmux.h"

namespace golf {

namespace fs = std::filesystem;

// ALSA set-ups for the sound check: a device that takes anything, and none.
inline const char* const kDevice = "pcm.!default { type null }\n";
inline const char* const kNoDevice = "";

// Installs the build into a fresh prefix, as a packager or user would.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path build = fs::path(testing::binDir()).parent_path();
    const auto run =
        testing::runShell("cmake --install " + testing::quoted(build.string()) +
                          " --prefix " + testing::quoted(prefix_.path()));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
  }
  fs::path bin() const { return prefix_.path() / "bin"; }
  fs::path lib() const { return prefix_.path() / "libexec" / "kavrin"; }
  fs::path data() const { return home_.path() / "data"; }
  fs::path gameDir() const { return data() / "kavrin"; }

  // Puts in the place of `program` a stand-in that tells how it was
  // started: its name, its argument count, its directory, the meter
  // switch and the speech switch.
  void standIn(const std::string& program, int status = 0,
               const std::string& message = "") {
    testing::writeFile(
        lib() / program,
        "#!/bin/sh\necho \"" + program +
            " $# $PWD ${KAVRIN_SHOW_METER:-off} ${KAVRIN_SPEAK:-off}\"\n" +
            (message.empty() ? "" : "echo '" + message + "' >&2\n") + "exit " +
            std::to_string(status) + "\n");
    fs::permissions(lib() / program, fs::perms::owner_all);
  }
  std::string started(const std::string& program,
                      const std::string& meter = "off",
                      const std::string& speak = "off") const {
    return program + " 0 " + gameDir().string() + " " + meter + " " + speak +
           "\n";
  }
  // The environment of a new user whose ALSA is set up by `alsa`. No
  // speech server is started for a launcher that asks for one: a test
  // that wants one gives its own (SPEECHD_ADDRESS).
  std::string environment(const std::string& alsa) {
    testing::writeFile(home_.path() / "alsa.conf", alsa);
    return "env -u KAVRIN_SHOW_METER -u KAVRIN_SPEAK -u SPEECHD_ADDRESS "
           "SPEECHD_CMD=/bin/false HOME=" +
           testing::quoted(home_.path()) +
           " XDG_DATA_HOME=" + testing::quoted(data()) +
           " ALSA_CONFIG_PATH=" + testing::quoted(home_.path() / "alsa.conf") +
           " ";
  }
  // Runs the launcher under `name` with `keys` as its input.
  testing::Outcome launch(const std::string& name, const std::string& arguments,
                          const std::string& alsa = kDevice,
                          const std::string& keys = "") {
    return testing::runShell("printf %s " + testing::quoted(keys) + " | " +
                             environment(alsa) + testing::quoted(bin() / name) +
                             " " + arguments);
  }
  // What the sound player's probe says without a device.
  std::string noDeviceReason() {
    const auto probe = testing::runShell(
        environment(kNoDevice) + testing::quoted(lib() / "wplay") + " --probe");
    EXPECT_EQ(probe.status, 3);
    EXPECT_FALSE(probe.out.empty());
    return probe.out.substr(0, probe.out.find('\n'));
  }
  testing::TempDir prefix_;
  testing::TempDir home_;
};

// The launcher in a terminal: what it says before the start stays on the
// screen until a key is pressed.
class LauncherInATerminal : public Installed {
 protected:
  void SetUp() override {
    if (!testing::Tmux::available()) GTEST_SKIP() << "tmux is not installed";
    Installed::SetUp();
  }
  // A pane of `columns` x `rows` whose shell runs `command` and then
  // prints its status.
  testing::Tmux& run(int columns, int rows, const std::string& command,
                     const std::string& alsa = kDevice) {
    pane_.emplace(columns, rows,
                  environment(alsa) + "ENV=/dev/null PS1='$ ' /bin/dash");
    EXPECT_TRUE(pane_->waitForRow(1, "$"));
    pane_->sendText(command + "; echo exit-status=$?");
    pane_->sendKeys({"Enter"});
    return *pane_;
  }
  // The same for the launcher `line` (its name and arguments).
  testing::Tmux& open(int columns, int rows, const std::string& line,
                      const std::string& alsa = kDevice) {
    return run(columns, rows, testing::quoted(bin() / "") + line, alsa);
  }
  std::optional<testing::Tmux> pane_;
};

// Wide enough that no path the launcher prints is broken over two rows.
inline constexpr int wide = 250;

}  // namespace golf
