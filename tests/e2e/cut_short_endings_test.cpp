// Ends of a run that do not go as planned, driven from outside as a
// terminal, a service manager, an uninstaller and a dying disk drive them:
// the user's stop cut short by a kill at several points after the stop was
// stored, a configuration item whose service is uninstalled while the run
// goes, and a database whose reads fail from a row of the run on. Each case
// compares the emulated machine (its registry holds the restart value) and
// the workload files before and after, reads the database with the
// sqlcipher shell, the windows with xdotool and the processes with ps.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/display/app_display_support.h"
#include "support/immutable_path.h"
#include "whole_run.h"

namespace e2e {
namespace {

constexpr const char* kCancelled = "2012|The benchmark run was cancelled by the user|1\n";
constexpr const char* kUnexpectedReboot = "2018|Error - unexpected reboot|1\n";
constexpr const char* kGivenUp =
    "Error occurred while restoring system configuration: DisableWindowsUpdate (Keep Windows Update from starting) "
    "could not be put back";
// The program's exit status for a run that ended with an error on its project.
constexpr int kExitRunFailed = 2;
constexpr const char* kAutostartValue = "StartVantrel";

std::string Program() { return testing_support::BinDir() + "/Vantrel25"; }

std::string RowOf(const WholeRun& run, const std::string& type) {
  const std::vector<std::string> rows = run.Lines("SELECT min(id) FROM aggregation WHERE type = '" + type + "';");
  return rows.empty() ? std::string() : rows[0];
}

std::string Outcome(const WholeRun& run) {
  return run.Query("SELECT error_number, ifnull(error_message, ''), end_time IS NOT NULL FROM project WHERE id = 1;");
}

bool HasAutostart(const WholeRun& run) { return run.MachineDump().find(kAutostartValue) != std::string::npos; }

// The machine's boot (its restart value) finishes the run: `outcome` on the
// project, no run, no restart value, the machine and the files as found,
// nothing left running.
void ExpectTheBootToFinish(WholeRun& run, const Before& before, const char* outcome) {
  const testing_support::ProcessResult boot = run.Boot();
  ASSERT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_EQ(outcome, Outcome(run)) << run.Output();
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_FALSE(HasAutostart(run));
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

// Ctrl-C as the first scenario's files are decrypted; the program stops
// itself the moment it has stored the stop ("canceled"), and is killed
// there or `kill_after_ms` after it went on.
struct CutShortCase {
  const char* name;
  int kill_after_ms;  // -1: killed while stopped, before anything of the stop happened
};

const CutShortCase kCutShortCases[] = {
    {"KilledAsTheStopIsStored", -1},
    {"Killed50msLater", 50},
    {"Killed500msLater", 500},
};

class StopCutShortTest : public ::testing::TestWithParam<CutShortCase> {};

// However far the stop got, the next start (the machine's boot) ends the
// run as the user's stop: 2012, the machine and the files as found, no
// restart value, nothing left running.
TEST_P(StopCutShortTest, TheNextStartEndsTheRunAsTheStop) {
  const CutShortCase& c = GetParam();
  WholeRun run;
  const Before before = Look(run);
  // The stop comes while the first scenario's files are decrypted, before
  // any of its scripts (and their energy measurement) starts.
  const std::string row = RowOf(run, "security");
  ASSERT_FALSE(row.empty());
  const pid_t pid = run.StartCommand({Program(), "-p", "Demo"},
                                     {"LD_PRELOAD=" + KillShim(), "VANTREL_STOP_LEAVING_ROW=" + row + ":1",
                                      "VANTREL_STOP_AFTER_STATUS=canceled", "VANTREL_SHIM_PROGRAM=" + Program()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
  ::kill(pid, SIGINT);
  ::kill(pid, SIGCONT);
  ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
  ASSERT_EQ("canceled", run.State("status"));
  if (c.kill_after_ms >= 0) {
    ::kill(pid, SIGCONT);
    ::usleep(static_cast<useconds_t>(c.kill_after_ms) * 1000);
  }
  run.Kill(pid);
  ExpectTheBootToFinish(run, before, kCancelled);
  EXPECT_EQ(0, run.PowerRequests("reboot"));
}

std::string CutShortCaseName(const ::testing::TestParamInfo<CutShortCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ProgramRun, StopCutShortTest, ::testing::ValuesIn(kCutShortCases), CutShortCaseName);

// The update service is uninstalled while the run goes (after the run
// disabled it): its configuration item can never be put back. The run's end
// keeps the run and its restart value for one more try; the next start
// fails again, names the item (on the project and on standard error), puts
// back everything else and lets the run go; a later plain start shows the
// main window.
TEST(RestoreEndingTest, AServiceUninstalledDuringTheRunIsNamedAndLetGo) {
  WholeRun run;
  const Before before = Look(run);
  const std::string services = run.installation().machine_root() + "/services/services";
  const std::string services_before = testing_support::ReadTextFile(services);
  const size_t listed = services_before.find("service\twuauserv\t");
  ASSERT_NE(std::string::npos, listed);
  const std::string service_before = services_before.substr(listed, services_before.find('\n', listed) - listed + 1);
  const std::string row = RowOf(run, "decrypt");
  ASSERT_FALSE(row.empty());
  // Stopped once, in the conditioning pass.
  const pid_t pid = run.StartCommand({Program(), "-p", "Demo"}, {"LD_PRELOAD=" + KillShim(),
                                                                 "VANTREL_STOP_LEAVING_ROW=" + row + ":1",
                                                                 "VANTREL_SHIM_PROGRAM=" + Program()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
  // Uninstalled after the run changed it.
  std::string text = testing_support::ReadTextFile(services);
  const size_t at = text.find("service\twuauserv\t");
  ASSERT_NE(std::string::npos, at);
  ASSERT_NE(service_before, text.substr(at, text.find('\n', at) - at + 1));
  text.erase(at, text.find('\n', at) - at + 1);
  testing_support::WriteTextFile(services, text);
  ::kill(pid, SIGCONT);
  Ending ending = run.Wait(pid);
  EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
  EXPECT_TRUE(HasAutostart(run));
  EXPECT_EQ("1", run.State("restore_failures"));

  const pid_t again = run.StartCommand({Program()}, {});
  ASSERT_GT(again, 0);
  ending = run.Wait(again);
  EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
  const std::string output = run.Output();
  EXPECT_NE(std::string::npos, output.find(kGivenUp)) << output;
  EXPECT_EQ(std::string("1033|") + kGivenUp + "|1\n", Outcome(run));
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_FALSE(HasAutostart(run));
  // Everything but the uninstalled service is as it was.
  testing_support::WriteTextFile(services, testing_support::ReadTextFile(services) + service_before);
  ExpectAsBefore(run, before);

  const std::vector<std::string> title =
      run.Lines("SELECT group_concat(value, ' ') FROM (SELECT value FROM benchmark WHERE key IN "
                "('company', 'benchmark_name', 'version') ORDER BY CASE key WHEN 'company' THEN 0 "
                "WHEN 'benchmark_name' THEN 1 ELSE 2 END);");
  ASSERT_EQ(1u, title.size());
  const pid_t later = run.StartCommand({Program()}, {});
  ASSERT_GT(later, 0);
  EXPECT_FALSE(app_test::WaitForWindow(title[0], 120000).empty()) << run.Output();
  run.Kill(later);
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

// The machine's registry takes no write from the moment the run has
// changed the configuration until after the run (its hive immutable, as on a
// disk turned read-only). The run's end cannot put the registry back (2017)
// and keeps the run with its restart value; the next start gives up, naming
// on the project and on standard error what it could not put back, the
// restart value among it. With the registry writable again, the next boot
// starts the program once more: it finds no run, removes the value and
// shows its main window; the boot after that starts nothing.
TEST(RestoreEndingTest, ARestartValueTheRegistryKeptIsNamedAndGoesAtTheNextBoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make the registry's hive refuse its replacement";
  WholeRun run;
  const std::string hive = run.installation().machine_root() + "/registry/HKEY_LOCAL_MACHINE.reg";
  const std::string row = RowOf(run, "decrypt");
  ASSERT_FALSE(row.empty());
  const pid_t pid = run.StartCommand({Program(), "-p", "Demo"}, {"LD_PRELOAD=" + KillShim(),
                                                                 "VANTREL_STOP_LEAVING_ROW=" + row + ":1",
                                                                 "VANTREL_SHIM_PROGRAM=" + Program()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
  auto frozen = std::make_unique<testing_support::Immutable>(hive);
  ASSERT_TRUE(frozen->made());
  ::kill(pid, SIGCONT);
  Ending ending = run.Wait(pid);
  EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
  EXPECT_EQ("2017", run.Query("SELECT error_number FROM project WHERE id = 1;").substr(0, 4)) << run.Output();
  EXPECT_TRUE(HasAutostart(run));
  EXPECT_EQ("1", run.State("restore_failures"));

  ending = run.Wait(run.StartCommand({Program()}, {}));
  EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
  const std::string named = std::string("the autostart value ") + kAutostartValue;
  EXPECT_NE(std::string::npos, run.Output().find(named)) << run.Output();
  EXPECT_NE(std::string::npos, Outcome(run).find(named)) << Outcome(run);
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_TRUE(HasAutostart(run));

  frozen.reset();
  const pid_t boot = run.StartCommand({testing_support::BinDir() + "/vantrel-machine", "boot", "--max-boots", "1"}, {});
  ASSERT_GT(boot, 0);
  EXPECT_FALSE(app_test::WaitForWindow(app_test::kMainWindowTitle, 120000).empty()) << run.Output();
  EXPECT_FALSE(HasAutostart(run)) << run.Output();
  run.Kill(boot);
  EXPECT_EQ("newrun", run.State("status"));

  const testing_support::ProcessResult after = run.Boot();
  EXPECT_EQ(0, after.exit_code) << after.output << after.errors;
  EXPECT_NE(std::string::npos, after.output.find("0 autostart command(s)")) << after.output;
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

// The disk dies once the run has changed the machine: from a row on, the
// database neither takes writes nor gives reads. Nothing tells the run's
// end what to put back, so it keeps the run and its restart value instead
// of taking a failed read for nothing to do; the next boot, with the disk
// back, ends the run as the unplanned restart it was and puts the machine
// back.
TEST(RestoreEndingTest, ReadsThatFailAtTheEndKeepTheRunForTheNextBoot) {
  WholeRun run;
  const Before before = Look(run);
  const std::string row = RowOf(run, "scenario_initialize");
  ASSERT_FALSE(row.empty());
  const pid_t pid = run.Start(true, {"LD_PRELOAD=" + testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so",
                                     "VANTREL_FAIL_WRITES_FROM_ROW=" + row, "VANTREL_FAIL_READS=1",
                                     "VANTREL_FAIL_DATABASE=" + run.installation().database_path()});
  ASSERT_GT(pid, 0);
  const Ending ending = run.Wait(pid);
  EXPECT_EQ(0, ending.signal) << run.Output();
  EXPECT_NE(0, ending.exit_code) << run.Output();
  EXPECT_EQ("ok\n", run.Query("PRAGMA integrity_check;"));
  EXPECT_EQ(row, run.State("aggregation_id"));
  EXPECT_TRUE(HasAutostart(run));
  EXPECT_NE("", DumpDifference(before.machine, run.MachineDump()));
  ExpectTheBootToFinish(run, before, kUnexpectedReboot);
}

}  // namespace
}  // namespace e2e
