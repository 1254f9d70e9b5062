// A stop signal that comes while the run plan's reboot row runs wins over
// the reboot: the run ends as the user's stop (2012, the fatal plan puts the
// machine back, no restart value, the program ends non-zero), and the boot
// that follows never goes on with the run. Judged with the sqlcipher shell,
// the machine folder and ps.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "whole_run.h"

namespace e2e {
namespace {

constexpr const char* kCancelled = "2012|The benchmark run was cancelled by the user|1\n";
constexpr int kExitRunFailed = 2;
constexpr const char* kAutostartValue = "StartVantrel";

std::string Program() { return testing_support::BinDir() + "/Vantrel25"; }

std::string Outcome(const WholeRun& run) {
  return run.Query("SELECT error_number, ifnull(error_message, ''), end_time IS NOT NULL FROM project WHERE id = 1;");
}

struct RebootStopCase {
  const char* name;
  int signal;
  bool after_the_journal;  // stopped once the reboot is journaled, else as the row starts
};

const RebootStopCase kRebootStopCases[] = {
    {"TermAsTheRowStarts", SIGTERM, false},
    {"HupAsTheRowStarts", SIGHUP, false},
    {"TermOnceTheRebootIsJournaled", SIGTERM, true},
    {"IntOnceTheRebootIsJournaled", SIGINT, true},
};

class RebootStopTest : public ::testing::TestWithParam<RebootStopCase> {};

TEST_P(RebootStopTest, TheStopWinsOverTheReboot) {
  const RebootStopCase& c = GetParam();
  WholeRun run;
  const Before before = Look(run);
  // The shim compares the path the process holds open: no links in it.
  const std::string journal =
      std::filesystem::canonical(run.installation().machine_root()).string() + "/power/journal";
  const std::string stop_point =
      c.after_the_journal ? "VANTREL_STOP_AFTER_WRITE_TO=" + journal : std::string("VANTREL_STOP_AFTER_STATUS=resume");
  const pid_t pid = run.StartCommand({Program(), "-p", "Demo"},
                                     {"LD_PRELOAD=" + KillShim(), stop_point, "VANTREL_SHIM_PROGRAM=" + Program()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
  ASSERT_EQ("resume", run.State("status"));
  ASSERT_EQ(c.after_the_journal ? 1 : 0, run.PowerRequests("reboot"));
  ::kill(pid, c.signal);
  ::kill(pid, SIGCONT);
  const Ending ending = run.Wait(pid);
  EXPECT_EQ(0, ending.signal) << run.Output();
  EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
  EXPECT_EQ(kCancelled, Outcome(run)) << run.Output();
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(std::string::npos, run.MachineDump().find(kAutostartValue));
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
  // A boot after it (for the journaled request) starts nothing that goes on
  // with the run.
  const testing_support::ProcessResult boot = run.Boot();
  ASSERT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_EQ(kCancelled, Outcome(run)) << run.Output();
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(c.after_the_journal ? 1 : 0, run.PowerRequests("reboot"));
}

std::string RebootStopCaseName(const ::testing::TestParamInfo<RebootStopCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ProgramRun, RebootStopTest, ::testing::ValuesIn(kRebootStopCases), RebootStopCaseName);

}  // namespace
}  // namespace e2e
