// A program asks the emulated machine for a reboot and ends; the machine
// tool boots the machine, which starts the registered autostart command
// again. The host is never touched.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/machine_power.h"
#include "platform/registry.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::ReadTextFile;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// The reboot test program writes its autostart value under this same path, so both constants must
// stay equal for the first test to find and later miss that value.
constexpr const char* kRunKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The host's boot time: a reboot of the host would change it.
std::string HostBootTime() {
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    if (line.rfind("btime ", 0) == 0) return line;
  }
  // With no btime line the answer is empty on both readings, so the comparisons still hold.
  return std::string();
}

// Each test gets a machine root of its own. The child programs are given no root argument and find
// the machine through VANTREL_MACHINE, while registry_ opens the same root directly. machine_ must
// stay the first member, because the others take their paths from it during construction.
class RebootEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(records_); }

  // Reduces the journal to its request words in order, so a test can compare the whole sequence at
  // once. A failed read is reported without ending the test.
  std::vector<std::string> Requests() {
    std::vector<platform::PowerJournalEntry> entries;
    EXPECT_TRUE(platform::ReadPowerJournal(&entries).ok());
    std::vector<std::string> requests;
    for (const auto& entry : entries) requests.push_back(entry.request);
    return requests;
  }

  TempDir machine_;
  ScopedEnv root_{"VANTREL_MACHINE", machine_.path()};
  // The blanks make the record path depend on the quoting in the registered command: a path split
  // at a blank would leave this record without its second line.
  std::string records_ = machine_.File("a folder with spaces");
  std::string record_ = records_ + "/starts";
  platform::Registry registry_{machine_.path()};
  std::string host_boot_ = HostBootTime();
};

TEST_F(RebootEndToEndTest, ARebootedProgramStartsAgainFromTheRunKey) {
  auto first = RunProcess({REBOOT_TEST_PROGRAM, record_, "once"});
  EXPECT_EQ(first.exit_code, 0) << first.errors;  // ended by the power loss
  EXPECT_EQ(first.output, "start 1 asks for a reboot");  // not lost in a buffer
  EXPECT_EQ(ReadTextFile(record_), "start 1\n");
  EXPECT_EQ(Requests(), (std::vector<std::string>{"reboot"}));
  platform::RegValue autostart;
  ASSERT_TRUE(registry_.GetValue(kRunKey, "RebootTest", &autostart).ok());
  // The program quotes its own path when it registers, so the stored text has to begin with a
  // quote.
  EXPECT_EQ(autostart.text.substr(0, 1), "\"");

  // One boot is enough here: start 2 unregisters and ends normally, so the machine settles before
  // the limit of 3.
  auto boot = RunProcess({MACHINE_TOOL, "boot", "--max-boots", "3"});
  EXPECT_EQ(boot.exit_code, 0) << boot.output << boot.errors;
  EXPECT_NE(boot.output.find("machine: boot 1, 1 autostart command(s)"), std::string::npos) << boot.output;
  EXPECT_NE(boot.output.find("the machine stays up"), std::string::npos) << boot.output;

  EXPECT_EQ(ReadTextFile(record_), "start 1\nstart 2\n");
  EXPECT_EQ(Requests(), (std::vector<std::string>{"reboot", "boot"}));
  std::vector<std::string> names;
  ASSERT_TRUE(registry_.ListValues(kRunKey, &names).ok());
  EXPECT_TRUE(names.empty()) << "the second start removed its autostart value";

  auto journal = RunProcess({MACHINE_TOOL, "journal"});
  EXPECT_EQ(journal.exit_code, 0);
  EXPECT_NE(journal.output.find("\treboot\treboot test, start 1\n"), std::string::npos) << journal.output;
  EXPECT_EQ(HostBootTime(), host_boot_);
}

TEST_F(RebootEndToEndTest, RebootLoopStopsAtTheBootLimitAndEndsTheOtherCommands) {
  // A second autostart command that would run for a long time: each reboot
  // must end it rather than wait for it.
  std::string sleeper = machine_.File("sleeper.bat");
  // The word can only be printed after the full 60 seconds, so finding it in the output would mean
  // the sleep was waited for.
  testing_support::WriteTextFile(sleeper, "sleep 60\necho never\n");
  ASSERT_TRUE(registry_.SetValue("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Sleeper",
                                 platform::RegValue::String("\"" + sleeper + "\"")).ok());

  // This start happens outside any boot. It registers the program and leaves the first reboot
  // request for the machine tool to act on.
  EXPECT_EQ(RunProcess({REBOOT_TEST_PROGRAM, record_, "always"}).exit_code, 0);
  auto start = std::chrono::steady_clock::now();
  auto boot = RunProcess({MACHINE_TOOL, "boot", "--max-boots", "2"});
  // Half of the sleeper's 60 seconds, so waiting for even one of them to finish would break the
  // bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(boot.exit_code, 1) << boot.output << boot.errors;
  EXPECT_NE(boot.output.find("boot limit of 2 reached"), std::string::npos) << boot.output;
  EXPECT_EQ(boot.output.find("never"), std::string::npos) << "the long command outlived a reboot";
  // Start 1 is the direct run above, and starts 2 and 3 come from the two boots allowed. The last
  // reboot request is left unanswered, which is why the journal ends in "reboot".
  EXPECT_EQ(ReadTextFile(record_), "start 1\nstart 2\nstart 3\n");
  EXPECT_EQ(Requests(), (std::vector<std::string>{"reboot", "boot", "reboot", "boot", "reboot"}));
  EXPECT_EQ(HostBootTime(), host_boot_);
}

TEST_F(RebootEndToEndTest, PowerOffEndsTheBoots) {
  // In this mode only the second start asks for power-off, so the first run just prepares the
  // boot.
  EXPECT_EQ(RunProcess({REBOOT_TEST_PROGRAM, record_, "off"}).exit_code, 0);
  auto boot = RunProcess({MACHINE_TOOL, "boot"});
  EXPECT_EQ(boot.exit_code, 0) << boot.output << boot.errors;
  EXPECT_NE(boot.output.find("machine: powered off"), std::string::npos) << boot.output;
  EXPECT_EQ(Requests(), (std::vector<std::string>{"reboot", "boot", "off"}));
}

TEST_F(RebootEndToEndTest, MachineToolRefusesBadUse) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{}, 2}, {{"reboot"}, 2}, {{"boot", "--max-boots", "0"}, 2}, {{"boot", "--max-boots"}, 2}, {{"journal", "x"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{MACHINE_TOOL};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunProcess(argv).exit_code, c.exit_code) << (c.args.empty() ? "(none)" : c.args[0]);
  }
  // Refused arguments must leave the journal without an entry.
  EXPECT_TRUE(Requests().empty());
  // The arguments are now valid but there is no machine, which gives 1 instead of the usage code
  // 2.
  ScopedEnv no_machine("VANTREL_MACHINE");
  EXPECT_EQ(RunProcess({MACHINE_TOOL, "boot"}).exit_code, 1);
}

}  // namespace

// The program registers itself unquoted; its folder holds blanks. The
// machine tool finds the longest path that names a program, also when a
// shorter one ("<root>/Program") exists beside it.
TEST_F(RebootEndToEndTest, AnUnquotedPathWithBlanksStartsTheProgramItNames) {
  const std::string started = machine_.File("started");
  // Prints $0 and each argument followed by a bar, so the recorded text shows where the command
  // line was split.
  const std::string script = "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '" + started + "'\n";
  const std::string program = machine_.File("Program Files/A B/starter");
  std::filesystem::create_directories(machine_.File("Program Files/A B"));
  // The decoy's path is what remains of the command when it is cut at its first blank. Starting it
  // would record "decoy" instead.
  for (const std::string& path : {program, machine_.File("Program")}) {
    std::ofstream(path) << (path == program ? script : "#!/bin/sh\necho decoy > '" + started + "'\n");
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }
  // The two blanks before "second" must not yield an empty argument, which would show up as
  // "first||second".
  ASSERT_TRUE(registry_.SetValue(kRunKey, "Blanks", platform::RegValue::String(program + " first  second")).ok());

  auto boot = RunProcess({MACHINE_TOOL, "boot", "--max-boots", "1"});
  EXPECT_EQ(boot.exit_code, 0) << boot.output << boot.errors;
  EXPECT_EQ(ReadTextFile(started), program + "|first|second|");
}
