// The lines the Harness and the machine-power actions log land in the run
// log's table with their tags and texts as the log's readers know them.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "controller_double.h"
#include "core/run_log/db_log.h"
#include "event_loop.h"
#include "harness/actions/action_off.h"
#include "harness/power_broadcast.h"
#include "platform/windows_identity.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

namespace {

using protocol::MessageData;
using harness_test::RunFor;
using harness_test::RunUntil;
using testing_support::ScopedEnv;
using testing_support::TempDir;

class HarnessLogTest : public ::testing::Test {
 protected:
  HarnessLogTest() { GTEST_FLAG_SET(death_test_style, "fast"); }
  void SetUp() override {
    ASSERT_EQ(installation_.OpenDatabase(), 0);
    previous_ = wxLog::SetActiveTarget(log_.get());
    previous_level_ = wxLog::GetLogLevel();
    previous_verbose_ = wxLog::GetVerbose();
    wxLog::SetLogLevel(6);
    wxLog::SetVerbose(true);
  }
  void TearDown() override {
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous_);
    wxLog::SetLogLevel(previous_level_);
    wxLog::SetVerbose(previous_verbose_);
  }
  // level|component|message of the rows that match, in the order they were
  // written.
  std::string Rows(const std::string& where) {
    return installation_.Sqlcipher("SELECT level, component, message FROM log WHERE " + where + " ORDER BY id;").output;
  }

  testing_support::TestInstallation installation_;
  std::unique_ptr<core::DBLog> log_ = std::make_unique<core::DBLog>();
  wxLog* previous_ = nullptr;
  wxLogLevel previous_level_ = 0;
  bool previous_verbose_ = false;
  harness_test::Run<> run_;
};

TEST_F(HarnessLogTest, SleepAndSuspendLinesCarryTheirTagsAndTexts) {
  // A machine without S3: the sleep is answered, then fails and says why.
  std::string identity = testing_support::ReadTextFile(platform::WindowsIdentity::DefaultPath());
  testing_support::WriteTextFile(platform::WindowsIdentity::DefaultPath(), identity + "\nsleep_s3=0\n");
  ASSERT_TRUE(run_.Request(MessageData(protocol::request::kSleep)));
  ASSERT_TRUE(RunUntil([&] { return run_.controller.lost_events == 1; }));
  // A suspend on a desktop (no battery).
  TempDir power;
  ScopedEnv supply_root("VANTREL_POWER_SUPPLY_ROOT", power.path());
  harness::BroadcastPowerEvent(harness::kPowerEventSuspend);
  RunFor(20);
  wxLog::FlushActive();

  EXPECT_EQ(Rows("message LIKE 'ActionSleep::%' OR message LIKE 'Harness::MSWWindowProc:%'"),
            "4|Harness|ActionSleep::DoWork: Running action\n"
            "1|Harness|ActionSleep::Sleep: Sleep (S3) is not supported on this machine\n"
            "1|Harness|ActionSleep::PostWork: Unable to sleep\n"
            "5|Harness|Harness::MSWWindowProc: system is suspending operation\n");
}

TEST_F(HarnessLogTest, FailedRebootAndShutDownLogTheirLinesAndTheReasonApart) {
  // The machine's power journal cannot be written: both requests come back.
  TempDir blocked;
  testing_support::WriteTextFile(blocked.path() + "/file", "");
  // Watched from a forked child, should the machine go down after all.
  EXPECT_EXIT(
      {
        ScopedEnv machine("VANTREL_MACHINE", blocked.path() + "/file/machine");
        run_.controller_end->Send(MessageData(MessageData::kInterruptHaltAndReboot), false);
        harness::ActionOff off(nullptr, 0);
        off.PostWork();
        wxLog::FlushActive();
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(Rows("message LIKE 'Harness::Reboot:%' OR message IN ('ActionReboot::PostWork: Unable to reboot', "
                 "'ActionOff::PostWork: Unable to shut down')"),
            "3|Harness|Harness::Reboot: Rebooting system...\n"
            "1|Harness|ActionReboot::PostWork: Unable to reboot\n"
            "1|Harness|ActionOff::PostWork: Unable to shut down\n");
  // The reason follows each at verbose level, on a line of its own.
  EXPECT_NE(Rows("level = 5 AND (message LIKE 'ActionReboot::PostWork: %' OR message LIKE 'ActionOff::PostWork: %')"),
            "");
}

}  // namespace
