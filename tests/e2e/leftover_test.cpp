// However a run ends, it leaves the machine as it found it (also when the
// setting that says whether to put it back is damaged): the emulated
// machine's registry, power schemes, services, tasks, network and prefetch
// folder, and the protected workload files, compared as canonical dumps
// taken before the run and after its end; and no process the run started
// outlives it, as `ps` lists them. And what a killed start left in the
// temporary and Results folders goes once the next start has ended the run,
// also where those folders keep no extended attribute (RAM disks, or a shim
// that refuses them all), while a user's files of the same shape stay.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <iterator>
#include <memory>

#include "platform/files.h"
#include "support/machine_dump.h"
#include "support/ram_disk.h"
#include "whole_run.h"

namespace e2e {
namespace {

// A scenario script that fails with no retries left: the run ends through
// its fatal plan.
void MakeTheScenarioFail(WholeRun& run) { AddAFailingScript(run, "", 0); }

// The failing script leaves a child behind that would run on for minutes
// (started well before the script ends); its command line names the
// script, and so the installation's folder.
void LeaveAChildBehind(WholeRun& run) { AddAFailingScript(run, "sh -c 'sleep 600; :' \"$0\" &\nsleep 1\n", 0); }

// The installation's restore setting, which every run's project copies,
// damaged: its row gone, or its value NULL. Nothing chose to keep the
// machine changed.
void LoseTheRestoreSetting(WholeRun& run) {
  run.Query("DELETE FROM settings WHERE name = 'restore_sysconfig';");
  ASSERT_EQ(std::vector<std::string>({"0"}),
            run.Lines("SELECT count(*) FROM settings WHERE name = 'restore_sysconfig';"));
}

void EmptyTheRestoreSetting(WholeRun& run) {
  run.Query("UPDATE settings SET value = NULL WHERE name = 'restore_sysconfig';");
  ASSERT_EQ(std::vector<std::string>({"1"}),
            run.Lines("SELECT count(*) FROM settings WHERE name = 'restore_sysconfig' AND value IS NULL;"));
}

struct Ending {
  const char* name;
  void (*prepare)(WholeRun&);
  void (*run)(WholeRun&);
  bool fails;
};

void Nothing(WholeRun&) {}

void Complete(WholeRun& run) { run.RunToEnd(); }

// Killed while the scenario's scripts ran (the configuration applied, the
// files decrypted); the machine never booted it again, and the user's next
// start of the program finds the run and closes it.
void KillAndStartAgain(WholeRun& run) {
  const pid_t pid = run.Start(true, {"LD_PRELOAD=" + KillShim(), "VANTREL_STOP_LEAVING_ROW=9"});
  ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
  ASSERT_EQ("9", run.State("aggregation_id"));
  run.Kill(pid);
  run.Wait(run.Start(false));
}

const Ending kEndings[] = {
    {"Completed", Nothing, Complete, false},
    {"FatalPlan", MakeTheScenarioFail, Complete, true},
    {"KilledThenStartedAgain", Nothing, KillAndStartAgain, true},
    {"ScriptLeftAChildBehind", LeaveAChildBehind, Complete, true},
    {"RestoreSettingMissing", LoseTheRestoreSetting, Complete, false},
    {"RestoreSettingNull", EmptyTheRestoreSetting, Complete, false},
    {"RestoreSettingMissingInTheFatalPlan",
     [](WholeRun& run) {
       LoseTheRestoreSetting(run);
       MakeTheScenarioFail(run);
     },
     Complete, true},
};

class LeftoverTest : public ::testing::TestWithParam<Ending> {};

TEST_P(LeftoverTest, TheMachineIsLeftAsItWasFound) {
  const Ending& ending = GetParam();
  WholeRun run;
  ending.prepare(run);
  const std::string workloads = run.installation().benchmark_dir() + "/workloads";
  const std::string machine_before = run.MachineDump();
  const std::string files_before = testing_support::DumpFolder(workloads);
  ending.run(run);
  // The run has ended as the case says.
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  const std::vector<std::string> outcome =
      run.Lines("SELECT error_number <> 0, end_time IS NOT NULL FROM project WHERE id = 1;");
  EXPECT_EQ(std::vector<std::string>({ending.fails ? "1|1" : "0|1"}), outcome) << run.Output();
  EXPECT_EQ("", DumpDifference(machine_before, run.MachineDump()));
  EXPECT_EQ("", DumpDifference(files_before, testing_support::DumpFolder(workloads)));
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

INSTANTIATE_TEST_SUITE_P(Endings, LeftoverTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

std::string Program() { return testing_support::BinDir() + "/Vantrel25"; }
std::string FaultShim() { return testing_support::TestsDir() + "/libvantrel_file_fault_shim.so"; }

// The names in `folder` that start with `prefix`, a user's `kept` aside.
int CountNamed(const std::string& folder, const std::string& prefix, const std::string& kept) {
  int count = 0;
  for (const std::string& name : Names(folder)) count += name.rfind(prefix, 0) == 0 && name != kept ? 1 : 0;
  return count;
}

struct Cut {
  const char* name;
  bool ram_disks;  // the temporary and the Results folder on RAM disks, else the shim refuses attributes
  const char* fault_path;
  const char* fault_call;
  const char* fault_errno;  // KILL: the start is killed there
  bool onward;              // every later such call fails too
};

const Cut kCuts[] = {
    {"KilledWritingTheResultsOnRamDisks", true, "/vantrel-results-", "write", "KILL", false},
    {"KilledWritingTheReportOnRamDisks", true, "/Results/.vantrel-aside-", "write", "KILL", false},
    {"KilledWritingTheResultsWithoutAttributes", false, "/vantrel-results-", "write", "KILL", false},
    {"KilledWritingTheReportWithoutAttributes", false, "/Results/.vantrel-aside-", "write", "KILL", false},
    {"TheResultsFolderCannotBeHeld", false, "/vantrel-results-", "lock", "EIO", false},
    // The results XML's folder, emptied, whose removal the disk refuses
    // once: removed again, with its record.
    {"TheResultsFoldersRemovalRefusedOnce", false, "/vantrel-results-", "rmdir", "EIO", false},
    // A home on a network file system that takes no advisory lock: no
    // record can be held, and none may stay.
    {"TheRecordsCannotBeLocked", false, "/.local/state/vantrel/held/", "lock", "ENOLCK", true},
};

class CutShortLeftoverTest : public ::testing::TestWithParam<Cut> {};

TEST_P(CutShortLeftoverTest, WhatTheProgramLeftGoesAndAUsersFilesStay) {
  const Cut& cut = GetParam();
  WholeRun run;
  const std::string temp = std::string(std::getenv("TMPDIR")) + "/";
  const std::string results = ResultsFolder() + "/";
  ASSERT_TRUE(platform::MakeDirectories(results).ok());
  std::vector<std::unique_ptr<testing_support::RamDisk>> ram_disks;
  std::vector<std::string> env;
  if (cut.ram_disks) {
    for (const std::string& folder : {temp, results}) {
      ram_disks.push_back(std::make_unique<testing_support::RamDisk>(folder));
      if (!ram_disks.back()->error().empty()) GTEST_SKIP() << ram_disks.back()->error();
    }
  } else {
    env = {"LD_PRELOAD=" + FaultShim(), "VANTREL_FAULT_XATTR=1"};
  }
  // A user's files shaped like the program's leftovers, in both folders.
  const std::vector<std::string> users = {temp + "vantrel-results-abc123", temp + "vantrel-charts-abc123",
                                          temp + "vantrel-status-abc123", temp + "vantrel-chart-abc123.png",
                                          results + ".vantrel-aside-abc123"};
  for (const std::string& file : users) testing_support::WriteTextFile(file, "user's " + file);

  const e2e::Ending first = run.Wait(run.StartCommand({Program(), "-p", "Demo"}, env));
  ASSERT_EQ(0, first.exit_code) << run.Output();
  ASSERT_EQ("resume", run.State("status")) << run.Output();
  const std::pair<const char*, const char*> kLeftovers[] = {{"vantrel-results-", "vantrel-results-abc123"},
                                                             {"vantrel-charts-", "vantrel-charts-abc123"},
                                                             {"vantrel-status-", "vantrel-status-abc123"},
                                                             {"vantrel-chart-", "vantrel-chart-abc123.png"}};
  // What the first start left and recorded: a start that can lock no
  // record cannot tell whether its maker still runs, and keeps it.
  const std::string store = std::string(std::getenv("HOME")) + "/.local/state/vantrel/held";
  const std::vector<std::string> records_before = Names(store);
  std::vector<int> leftovers_before;
  for (const auto& [prefix, users_one] : kLeftovers) leftovers_before.push_back(CountNamed(temp, prefix, users_one));
  std::vector<std::string> cut_env = {"LD_PRELOAD=" + FaultShim(),
                                      std::string("VANTREL_FAULT_PATH=") + cut.fault_path,
                                      std::string("VANTREL_FAULT_CALL=") + cut.fault_call, "VANTREL_FAULT_AT=1",
                                      std::string("VANTREL_FAULT_ERRNO=") + cut.fault_errno};
  if (!cut.ram_disks) cut_env.push_back("VANTREL_FAULT_XATTR=1");
  if (cut.onward) cut_env.push_back("VANTREL_FAULT_ONWARD=1");
  const e2e::Ending cut_short = run.Wait(run.StartCommand({Program()}, cut_env));
  const bool killed = std::string(cut.fault_errno) == "KILL";
  if (killed) {
    ASSERT_EQ(SIGKILL, cut_short.signal) << run.Output();
    const bool in_results = std::string(cut.fault_path).rfind("/Results/", 0) == 0;
    EXPECT_EQ(1, in_results ? CountNamed(results, ".vantrel-aside-", ".vantrel-aside-abc123")
                            : CountNamed(temp, "vantrel-results-", "vantrel-results-abc123"))
        << "the killed start left its part";
    const e2e::Ending next = run.Wait(run.StartCommand({Program()}, env));
    EXPECT_EQ(0, next.signal) << run.Output();
    EXPECT_EQ(0, next.exit_code) << run.Output();
    EXPECT_TRUE(platform::IsRegularFile(results + "Demo.pdf"));
  } else {
    EXPECT_EQ(0, cut_short.signal) << run.Output();
  }
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  for (size_t i = 0; i < std::size(kLeftovers); ++i) {
    const auto& [prefix, users_one] = kLeftovers[i];
    EXPECT_EQ(cut.onward ? leftovers_before[i] : 0, CountNamed(temp, prefix, users_one)) << prefix;
  }
  EXPECT_EQ(0, CountNamed(results, ".vantrel-aside-", ".vantrel-aside-abc123"));
  for (const std::string& file : users) EXPECT_EQ("user's " + file, testing_support::ReadTextFile(file)) << file;
  // Every record the program kept served its entry and went with it; a
  // start that could lock none left none of its own.
  EXPECT_EQ(cut.onward ? records_before : std::vector<std::string>(), Names(store));
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutShortLeftoverTest, ::testing::ValuesIn(kCuts),
                         [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
