// One program at a time on an installation, whoever starts the second one
// and with whatever HOME: while a "-p" run has the workload files decrypted
// and the machine changed, a second start of the program or of the run tool
// is refused and changes nothing, and the run then ends without an error,
// the machine and the files as found. Another installation runs beside it.
// Read with the sqlcipher shell, the machine's dumps and the processes'
// exit statuses.

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "support/machine_dump.h"
#include "whole_run.h"

namespace e2e {
namespace {

// What the installation's program.err gained since `from` bytes.
std::string ErrorsSince(WholeRun& run, size_t from) {
  const std::string all = testing_support::ReadTextFile(run.installation().dir() + "/program.err");
  return all.size() > from ? all.substr(from) : std::string();
}

size_t ErrorsSoFar(WholeRun& run) { return ErrorsSince(run, 0).size(); }

TEST(SingleInstanceTest, ASecondStartDuringARunIsRefusedAndTheRunEndsAsFound) {
  WholeRun run;
  const std::string workloads = run.installation().benchmark_dir() + "/workloads";
  const std::string machine_before = run.MachineDump();
  const std::string files_before = testing_support::DumpFolder(workloads);
  const std::vector<std::string> decrypt = run.Lines("SELECT min(id) FROM aggregation WHERE type = 'decrypt';");
  ASSERT_EQ(1u, decrypt.size());
  const std::string program = testing_support::BinDir() + "/Vantrel25";
  const pid_t first = run.StartCommand(
      {program, "-p", "Demo"},
      {"LD_PRELOAD=" + KillShim(), "VANTREL_STOP_LEAVING_ROW=" + decrypt[0] + ":1", "VANTREL_SHIM_PROGRAM=" + program});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(run.Wait(first, true).stopped) << run.Output();
  // The machine is changed and the scenario's files lie decrypted.
  const std::string files_decrypted = testing_support::DumpFolder(workloads);
  ASSERT_NE(files_before, files_decrypted);

  testing_support::TempDir other_home;
  struct Second {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> extra;
  } seconds[] = {
      {"the program with another HOME", {program, "-p", "Other"}, {"HOME=" + other_home.path()}},
      {"the program with a HOME it cannot write", {program}, {"HOME=/proc/no-such-home"}},
      {"the run tool", {testing_support::BinDir() + "/vantrel-run-scenario"}, {}},
  };
  for (const Second& second : seconds) {
    SCOPED_TRACE(second.what);
    const size_t before = ErrorsSoFar(run);
    const Ending ending = run.Wait(run.StartCommand(second.args, second.extra));
    const std::string said = ErrorsSince(run, before);
    EXPECT_EQ(0, ending.signal) << said;
    EXPECT_EQ(1, ending.exit_code) << said;
    EXPECT_NE(std::string::npos, said.find("is using the installation " + run.installation().benchmark_dir()))
        << said;
    EXPECT_EQ(files_decrypted, testing_support::DumpFolder(workloads));
    EXPECT_EQ("1\n", run.Query("SELECT count(*) FROM project;"));
    EXPECT_EQ("0\n", run.Query("SELECT count(*) FROM errors;"));
  }

  {
    // Another installation is another lock: its whole run goes through
    // while the first one holds its own.
    WholeRun beside;
    testing_support::ScopedEnv own_meter_block("VANTREL_AMPWELL_SHM",
                                               "/vantrel-e2e-beside-" + std::to_string(::getpid()));
    beside.RunToEnd();
    EXPECT_EQ("newrun", beside.State("status")) << beside.Output();
    EXPECT_EQ(std::vector<std::string>({"0|1"}),
              beside.Lines("SELECT error_number, end_time IS NOT NULL FROM project WHERE id = 1;"))
        << beside.Output();
  }

  ::kill(first, SIGCONT);
  const Ending ending = run.Wait(first, true);
  ASSERT_FALSE(ending.stopped) << "stopped again: " << run.State("aggregation_id");
  EXPECT_EQ(0, ending.signal) << run.Output();
  run.Boot();
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  EXPECT_EQ(std::vector<std::string>({"Demo|0|1"}),
            run.Lines("SELECT name, error_number, end_time IS NOT NULL FROM project;"))
      << run.Output();
  EXPECT_EQ("", DumpDifference(machine_before, run.MachineDump()));
  EXPECT_EQ("", DumpDifference(files_before, testing_support::DumpFolder(workloads)));
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

}  // namespace
}  // namespace e2e
