// However a run ends, it leaves the machine as it found it (also when the
// setting that says whether to put it back is damaged): the emulated
// machine's registry, power schemes, services, tasks, network and prefetch
// folder, and the protected workload files, compared as canonical dumps
// taken before the run and after its end; and no process the run started
// outlives it, as `ps` lists them.

#include <gtest/gtest.h>

#include "support/machine_dump.h"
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

}  // namespace
}  // namespace e2e
