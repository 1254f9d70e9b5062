// The program's own endings of a "-p" run, driven from outside as a service
// manager, a terminal and a failing disk drive them: SIGTERM, SIGINT and
// SIGHUP are the user's stop (the fatal plan puts the machine back and
// protects the files, the project records 2012, the program ends non-zero),
// also while the retry dialog waits; a second SIGTERM ends it at once and
// the next start finishes the stop, a second SIGHUP (a closing terminal
// sends more than one) changes nothing; and a database that stops taking
// writes still leaves the machine as it was.
// Each case compares the emulated machine and the workload files before and
// after, reads the database with the sqlcipher shell and the processes with
// ps.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_session.h"
#include "support/machine_dump.h"
#include "whole_run.h"

namespace e2e {
namespace {

constexpr const char* kCancelled = "2012|The benchmark run was cancelled by the user|1\n";
// The program's exit status for a run that ended with an error on its project.
constexpr int kExitRunFailed = 2;

// The program itself (not the run tool), as a script or a service starts a
// "-p" run, in a session of its own; its output appended to program.out and
// program.err in the test's folder.
pid_t StartProgram(WholeRun& run, const std::vector<std::string>& extra) {
  return run.StartCommand({testing_support::BinDir() + "/Vantrel25", "-p", "Demo"}, extra);
}

// What is left alive of the program's session (`ps` lines), zombies aside.
std::vector<std::string> LeftInSession(pid_t session) {
  return LiveProcessLines([session](long sid, const std::string&) { return sid == session; });
}

// The id of the first plan row of `type`; with `in_fatal_plan`, the first
// one after the fatal plan's marker row.
std::string RowOf(const WholeRun& run, const std::string& type, bool in_fatal_plan = false) {
  const std::string after =
      in_fatal_plan ? "(SELECT id FROM aggregation WHERE type = 'fatal_begin')" : std::string("0");
  const std::vector<std::string> rows =
      run.Lines("SELECT min(id) FROM aggregation WHERE type = '" + type + "' AND id > " + after + ";");
  return rows.empty() ? std::string() : rows[0];
}

std::string Outcome(const WholeRun& run) {
  return run.Query("SELECT error_number, ifnull(error_message, ''), end_time IS NOT NULL FROM project WHERE id = 1;");
}

struct SignalCase {
  const char* name;
  int signal;
  const char* row_type;        // the stop comes as the run leaves this row
  bool again_in_fatal_plan;    // a second signal while the fatal plan runs
};

const SignalCase kSignalCases[] = {
    {"TermBeforeTheConfigurationIsApplied", SIGTERM, "systeminfo", false},
    {"IntOnceTheFilesAreDecrypted", SIGINT, "decrypt", false},
    {"TermWhileTheScriptRuns", SIGTERM, "scenario_initialize", false},
    {"HupWhileTheScriptRuns", SIGHUP, "scenario_initialize", false},
    {"TermTwice", SIGTERM, "scenario_initialize", true},
    {"HupTwice", SIGHUP, "scenario_initialize", true},
};

// A second signal ends the program at once, but for a hangup.
bool SecondSignalEndsAtOnce(const SignalCase& c) { return c.again_in_fatal_plan && c.signal != SIGHUP; }

class StopSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StopSignalTest, TheSignalIsTheUsersStop) {
  const SignalCase& c = GetParam();
  WholeRun run;
  const Before before = Look(run);
  const std::string row = RowOf(run, c.row_type);
  const std::string fatal_row = RowOf(run, "encrypt", true);
  ASSERT_FALSE(row.empty());
  ASSERT_FALSE(fatal_row.empty());
  const std::string stops = c.again_in_fatal_plan ? row + "," + fatal_row : row;
  const pid_t pid = StartProgram(run, {"LD_PRELOAD=" + KillShim(), "VANTREL_STOP_LEAVING_ROW=" + stops,
                                       "VANTREL_SHIM_PROGRAM=" + testing_support::BinDir() + "/Vantrel25"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
  ASSERT_EQ(row, run.State("aggregation_id"));
  ::kill(pid, c.signal);
  ::kill(pid, SIGCONT);
  if (c.again_in_fatal_plan) {
    // The first signal was taken: the fatal plan runs. A second one ends
    // the program at once, its run still to finish; a second hangup is
    // disregarded.
    ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
    EXPECT_EQ(fatal_row, run.State("aggregation_id"));
    EXPECT_EQ("canceled", run.State("status"));
    ::kill(pid, c.signal);
    ::kill(pid, SIGCONT);
  }
  if (SecondSignalEndsAtOnce(c)) {
    EXPECT_EQ(c.signal, run.Wait(pid).signal) << run.Output();
    ::kill(-pid, SIGKILL);
    platform::KillSession(pid);
    // The restart value is still there: the next boot finishes the stop.
    const testing_support::ProcessResult boot = run.Boot();
    ASSERT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  } else {
    const Ending ending = run.Wait(pid);
    EXPECT_EQ(0, ending.signal) << run.Output();
    EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
    EXPECT_EQ(std::vector<std::string>(), LeftInSession(pid));
  }
  EXPECT_EQ(kCancelled, Outcome(run)) << run.Output();
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(0, run.PowerRequests("reboot"));
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

std::string SignalCaseName(const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ProgramRun, StopSignalTest, ::testing::ValuesIn(kSignalCases), SignalCaseName);

// The visible window named exactly `title` shows up within `timeout_ms`
// (xdotool looks).
bool WindowShowsUp(const std::string& title, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (testing_support::RunProcess({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).exit_code ==
        0) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A retryable script failure (4000 and above) with retries left puts up
// the retry dialog, which counts a long wait down: a signal while it waits
// ends it and stops the run as the tray's Stop does there (no retry; the
// fatal plan puts the machine back, the project records the user's stop),
// and the program exits by itself with status 2, with no sanitizer report.
TEST(StopSignalDialogTest, ASignalWhileTheRetryDialogWaitsStopsTheRun) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    WholeRun run;
    AddAScriptThatFails(run, {4005, 1, 1, 1});
    const Before before = Look(run);
    const pid_t pid = run.StartCommand(
        {testing_support::BinDir() + "/Vantrel25", "-p", "Demo", "-r", "1", "-w", "100000"}, {});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WindowShowsUp("Vantrel 25", 600000)) << run.Output();
    ::kill(pid, signal);
    const Ending ending = run.Wait(pid);
    EXPECT_EQ(0, ending.signal) << run.Output();
    EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
    EXPECT_EQ("2012|1\n", run.Query("SELECT error_number, end_time IS NOT NULL FROM project WHERE id = 1;"))
        << run.Output();
    EXPECT_EQ(1, ScriptCalls(run));
    EXPECT_EQ("newrun", run.State("status"));
    ExpectAsBefore(run, before);
    EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
    const std::string output = run.Output();
    for (const char* report : {"Sanitizer", "runtime error"}) {
      EXPECT_EQ(std::string::npos, output.find(report)) << output;
    }
  }
}

std::string FailingWritesShim() { return testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so"; }

// The database stops taking writes once the run has changed the machine
// (its configuration applied, the first scenario's files decrypted): the
// run cannot go on, and its end puts the machine back straight from the
// saved configuration. Nothing can be recorded in the database; the
// program ends non-zero, the run kept for the next start with its restart
// value, so that the next boot (the database whole again) ends it.
TEST(FailingDatabaseTest, WritesThatFailFromARowOnLeaveTheMachineAsItWas) {
  for (const char* row_type : {"scenario_initialize", "scenario_verify"}) {
    SCOPED_TRACE(row_type);
    WholeRun run;
    const Before before = Look(run);
    const std::string row = RowOf(run, row_type);
    ASSERT_FALSE(row.empty());
    const pid_t pid = StartProgram(run, {"LD_PRELOAD=" + FailingWritesShim(), "VANTREL_FAIL_WRITES_FROM_ROW=" + row,
                                         "VANTREL_FAIL_DATABASE=" + run.installation().database_path()});
    ASSERT_GT(pid, 0);
    const Ending ending = run.Wait(pid);
    EXPECT_EQ(0, ending.signal) << run.Output();
    EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
    EXPECT_NE(std::string::npos, run.Output().find("disk I/O error")) << run.Output();
    EXPECT_EQ(std::vector<std::string>(), LeftInSession(pid));
    // The database is whole, and the run stands where the writes stopped.
    EXPECT_EQ("ok\n", run.Query("PRAGMA integrity_check;"));
    EXPECT_EQ(row, run.State("aggregation_id"));
    // Put back, all but the restart value the kept run keeps.
    const Before after = Look(run);
    const std::string difference = DumpDifference(before.machine, after.machine);
    EXPECT_EQ(0u, difference.rfind("+ ", 0)) << difference;
    EXPECT_NE(std::string::npos, difference.find("\tStartVantrel\t")) << difference;
    EXPECT_EQ(1, std::count(difference.begin(), difference.end(), '\n')) << difference;
    EXPECT_EQ("", DumpDifference(before.workloads, after.workloads));
    EXPECT_EQ(0, run.PowerRequests("reboot"));
    // The next boot ends the run: the machine as it was.
    const testing_support::ProcessResult boot = run.Boot();
    EXPECT_EQ(0, boot.exit_code) << boot.output << boot.errors;
    EXPECT_EQ("newrun", run.State("status")) << run.Output();
    ExpectAsBefore(run, before);
    EXPECT_EQ(0, run.PowerRequests("reboot"));
  }
}

}  // namespace
}  // namespace e2e
