#include "platform/machine_power.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/clock.h"
#include "platform/files.h"
#include "support/fault_child.h"
#include "support/test_environment.h"

namespace {

using platform::PowerJournalEntry;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;

class MachinePowerTest : public ::testing::Test {
 protected:
  std::vector<PowerJournalEntry> Journal() {
    std::vector<PowerJournalEntry> entries;
    EXPECT_TRUE(platform::ReadPowerJournal(&entries).ok());
    return entries;
  }

  // Runs `request` in a forked child and answers its exit status.
  template <typename Request>
  int InChild(Request request) {
    pid_t pid = fork();
    if (pid == 0) {
      request();
      _exit(99);  // only reached when the request returned
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir machine_;
  ScopedEnv root_{"VANTREL_MACHINE", machine_.path()};
  ScopedEnv scale_{platform::kTimeScaleVariable, "1000"};
};

TEST_F(MachinePowerTest, RebootAndOffJournalThenEndTheProcessAtOnce) {
  TempDir scratch;
  std::string marker = scratch.File("destructor-ran");
  struct WritesOnDestruction {
    std::string path;
    ~WritesOnDestruction() { WriteTextFile(path, "ran"); }
  };
  EXPECT_EQ(InChild([&] {
              WritesOnDestruction guard{marker};
              platform::RequestReboot("test asked \tfor\nit");
            }),
            0);
  EXPECT_EQ(InChild([] { platform::RequestPowerOff(); }), 0);
  EXPECT_FALSE(testing_support::ReadTextFile(marker) == "ran") << "a power loss runs no clean-up";

  std::vector<PowerJournalEntry> entries = Journal();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].request, "reboot");
  EXPECT_EQ(entries[0].details, "test asked  for it");
  EXPECT_EQ(entries[0].time.size(), 19u);  // "%Y-%m-%d %H:%M:%S"
  EXPECT_EQ(entries[1].request, "off");
  EXPECT_EQ(platform::CountPowerRequests(entries, "reboot"), 1);
}

TEST_F(MachinePowerTest, JournalTimeIsTheMachinesClock) {
  platform::MachineTime t;
  t.year = 2040, t.month = 6, t.day = 15, t.hour = 8, t.minute = 30;
  ASSERT_TRUE(platform::SetMachineTime(t).ok());
  ASSERT_TRUE(platform::AppendPowerJournal("boot", "one").ok());
  EXPECT_EQ(Journal().at(0).time.substr(0, 16), "2040-06-15 08:30");
}

TEST_F(MachinePowerTest, SleepJournalsAndWaitsTheScaledWakeTimer) {
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(platform::Sleep(120).ok());  // two minutes of machine time
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(120));
  EXPECT_LT(elapsed, std::chrono::seconds(10));
  std::vector<PowerJournalEntry> entries = Journal();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].request, "sleep");
  EXPECT_EQ(entries[0].details, "wake after 120 s");
}

TEST_F(MachinePowerTest, NoSleepWithoutS3) {
  ASSERT_TRUE(platform::MakeDirectories(machine_.File("windows")).ok());
  WriteTextFile(machine_.File("windows/identity"),
                "major_version=10\nminor_version=0\nbuild_number=19045\nsleep_s3=0\n");
  EXPECT_FALSE(platform::IsSleepSupported());
  EXPECT_TRUE(platform::Sleep(5).IsNotFound());
  EXPECT_TRUE(Journal().empty());
}

TEST_F(MachinePowerTest, ACutOffLastLineIsIgnoredAndLaterLinesStillCount) {
  ASSERT_TRUE(platform::AppendPowerJournal("reboot", "first").ok());
  std::string path = platform::PowerJournalPath();
  WriteTextFile(path, testing_support::ReadTextFile(path) + "2040-01-01 00:00:00\treb");
  std::vector<PowerJournalEntry> entries = Journal();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].details, "first");
  // The next request after the cut-off line stands whole on a line of its own.
  ASSERT_TRUE(platform::AppendPowerJournal("reboot", "second").ok());
  entries = Journal();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].request, "reboot");
  EXPECT_EQ(entries[1].details, "second");
}

// A reboot the disk refuses once is asked all the same, and asked once: the
// lock's or the journal's open, the look at its last byte, or the write
// refused once (a full disk too) leaves one more line, never none or two.
// Each runs in a child with the file-fault shim.
TEST_F(MachinePowerTest, ARequestTheDiskRefusesOnceIsJournaledOnce) {
  struct Case {
    const char* what;
    const char* call;
    int at;
    const char* errno_name;
  };
  const Case cases[] = {
      {"the lock's open", "open", 1, "EIO"},
      {"the journal's open", "open", 2, "EIO"},
      {"the look at the last byte", "read", 1, "EIO"},
      {"the write", "write", 1, "EIO"},
      {"the write, the disk full", "write", 1, "ENOSPC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = platform::PowerJournalPath();
    // A line cut off by a power loss, so the new one must start a line.
    ASSERT_TRUE(platform::AppendPowerJournal("boot", "before").ok());
    WriteTextFile(path, testing_support::ReadTextFile(path) + "2040-01-01 00:00:00\treb");
    testing_support::FileFault fault;
    fault.path_text = "/power/journal";
    fault.call = c.call;
    fault.at = c.at;
    fault.errno_name = c.errno_name;
    const testing_support::FaultChildOutcome child = testing_support::RunTestUnderFileFault(
        "MachinePowerFaultChild.DISABLED_JournalsAReboot", fault, machine_.path());
    EXPECT_TRUE(child.fired) << child.output;
    EXPECT_EQ(0, child.exit_code) << child.output;
    const std::vector<PowerJournalEntry> entries = Journal();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].request, "reboot");
    EXPECT_EQ(entries[1].details, "harness");
    ASSERT_EQ(0, ::unlink(path.c_str()));
  }
}

// The child of the test above, run only by it.
TEST(MachinePowerFaultChild, DISABLED_JournalsAReboot) {
  const char* machine = std::getenv(testing_support::kFaultChildVariable);
  if (machine == nullptr) GTEST_SKIP() << "run by MachinePowerTest.ARequestTheDiskRefusesOnceIsJournaledOnce";
  ScopedEnv root("VANTREL_MACHINE", machine);
  const platform::Status journaled = platform::JournalReboot("harness");
  EXPECT_TRUE(journaled.ok()) << journaled.ToString();
}

TEST(MachinePowerNoRootTest, RequestsWithoutAMachineFailAndReturn) {
  ScopedEnv no_root("VANTREL_MACHINE");
  EXPECT_FALSE(platform::RequestReboot("x").ok());
  EXPECT_FALSE(platform::RequestPowerOff("x").ok());
  std::vector<PowerJournalEntry> entries;
  EXPECT_FALSE(platform::ReadPowerJournal(&entries).ok());
}

}  // namespace
