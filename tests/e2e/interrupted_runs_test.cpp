// Runs that end otherwise than the demo's whole run. An energy measurement
// that a run's end interrupts: the user's stop (the program's SIGTERM, which
// takes the tray's Stop path, and the run tool's Ctrl-C) ends the meter's
// sampler with the scripts and leaves no status file of a step it cut
// short, and a run killed outright leaves the sampler only until the next
// start. Each case waits inside a script of its own that holds the
// measurement open, and judges the sampler processes with ps. And a run of
// fewer scenarios than the overall score counts.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "whole_run.h"

namespace e2e {
namespace {

std::string Sampler(WholeRun& run) {
  return run.installation().benchmark_dir() + "/PowerMeters/vantrel-power-sampler ";
}

// The installation's sampler processes alive now (ps lines).
std::vector<std::string> Samplers(WholeRun& run) {
  const std::string sampler = Sampler(run);
  return LiveProcessLines([&sampler](long, const std::string& line) { return line.find(sampler) != std::string::npos; });
}

// A stopped sampler writes its result and then ends: it may take a moment
// to go on a busy machine, never a minute.
bool SamplersEnd(WholeRun& run) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Samplers(run).empty()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Where the meter's sessions lie, one folder each while it measures.
std::string SessionsFolder(WholeRun& run) { return run.installation().benchmark_dir() + "/PowerMeters/Sessions"; }

struct Files {
  std::string started, release;
};

// The first script of the first scenario starts the energy measurement,
// then, in a step timed as the workloads time theirs (the timing tool runs
// it, with a status file of its own), says so and holds the measurement
// open until released, then ends it.
Files AddAScriptThatHoldsAMeasurement(WholeRun& run) {
  const Files files{run.installation().dir() + "/measuring", run.installation().dir() + "/release"};
  testing_support::WriteTextFile(
      run.installation().benchmark_dir() + "/workloads/holds-a-measurement.bat",
      ". \"$BENCHMARK_DIR/workloads/common.sh\"\n"
      "\"$BIN/ampwell\" start || fail 3002 \"the energy measurement did not start\"\n"
      "MEASURING=1\n"
      "\"$BIN/penwick\" run 131 -- sh -c \": > '" + files.started + "'; while [ ! -e '" + files.release +
          "' ]; do sleep 0.05; done\" || fail 3000 \"the held step failed\"\n"
      "\"$BIN/ampwell\" stop || fail 3002 \"the energy measurement was not recorded\"\n");
  EXPECT_EQ(std::vector<std::string>(),
            run.Lines("INSERT INTO scenario_script (scenario_id, script_type, name, executable, background, "
                      "concurrent) VALUES (1, 'script', 'Holds a measurement', "
                      "'%BENCHMARK_DIR%/workloads/holds-a-measurement.bat', 0, 0);"
                      "UPDATE scenario_script SET id = id + (SELECT max(id) FROM scenario_script) "
                      "WHERE scenario_id = 1 AND script_type = 'script' AND name <> 'Holds a measurement';"));
  return files;
}

// Until the script measures; false when the program ended first.
bool WaitUntilMeasuring(pid_t pid, const Files& files) {
  while (::access(files.started.c_str(), F_OK) != 0) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct StopCase {
  const char* name;
  bool program;  // the program's "-p" run, else the run tool's
  int signal;
};

const StopCase kStopCases[] = {
    {"TheProgramsTerm", true, SIGTERM},
    {"TheRunToolsCtrlC", false, SIGINT},
};

class MeasurementStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(MeasurementStopTest, TheStopEndsTheMeasurementsSampler) {
  const StopCase& c = GetParam();
  WholeRun run;
  const Files files = AddAScriptThatHoldsAMeasurement(run);
  const pid_t pid = c.program ? run.StartCommand({testing_support::BinDir() + "/Vantrel25", "-p", "Demo"}, {})
                              : run.Start(true);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntilMeasuring(pid, files)) << run.Output();
  ASSERT_EQ(1u, Samplers(run).size()) << run.Output();
  ::kill(pid, c.signal);
  const Ending ending = run.Wait(pid);
  EXPECT_EQ(0, ending.signal) << run.Output();
  EXPECT_NE(0, ending.exit_code) << run.Output();
  EXPECT_EQ("2012\n", run.Query("SELECT error_number FROM project WHERE id = 1;"));
  EXPECT_TRUE(SamplersEnd(run)) << "a sampler runs on after the stop";
  EXPECT_EQ(std::vector<std::string>(), Names(SessionsFolder(run)));
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
  // The timing tool, killed with the script while it ran the step, could
  // not remove its status file: the stop leaves neither it nor its record.
  for (const std::string& name : Names(std::getenv("TMPDIR"))) {
    EXPECT_NE(0u, name.rfind("vantrel-status-", 0)) << name;
  }
  EXPECT_EQ(std::vector<std::string>(), Names(std::string(std::getenv("HOME")) + "/.local/state/vantrel/held"));
}

INSTANTIATE_TEST_SUITE_P(Stops, MeasurementStopTest, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// Killed outright (a power loss takes the program and its scripts, the
// sampler has a session of its own): the sampler runs on unowned until the
// next start ends it.
TEST(KilledMeasurementTest, TheNextStartEndsTheSamplerAKilledRunLeft) {
  WholeRun run;
  const Files files = AddAScriptThatHoldsAMeasurement(run);
  const pid_t pid = run.Start(true);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntilMeasuring(pid, files)) << run.Output();
  run.Kill(pid);
  const std::vector<std::string> orphan = Samplers(run);
  ASSERT_EQ(1u, orphan.size()) << "the killed run's sampler";

  testing_support::WriteTextFile(files.release, "");
  const pid_t next = run.Start(false);
  ASSERT_GT(next, 0);
  run.Wait(next);
  EXPECT_TRUE(SamplersEnd(run)) << orphan[0];
  EXPECT_EQ(std::vector<std::string>(), Names(SessionsFolder(run)));
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

// The processes alive now whose program file is the installation's sampler
// (as /proc tells it: a process that has ended names none).
std::vector<pid_t> SamplerProcesses(WholeRun& run) {
  const std::string sampler = run.installation().benchmark_dir() + "/PowerMeters/vantrel-power-sampler";
  std::vector<pid_t> found;
  for (const std::string& name : Names("/proc")) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    char target[4096];
    const ssize_t length = ::readlink(("/proc/" + name + "/exe").c_str(), target, sizeof target - 1);
    if (length > 0 && std::string(target, static_cast<size_t>(length)) == sampler) found.push_back(std::stoi(name));
  }
  return found;
}

// Every read of a session's files refused for good (the pid file's two reads
// at each stop): the measurement fails and so does the run, but the stop
// still ends the sampler its start launched and removes the session's
// folder, and the run leaves no sampler running behind it.
TEST(RefusedPidFileTest, TheRunsErrorLeavesNoSamplerAndNoSession) {
  WholeRun run;
  const Ending ending = run.Wait(run.StartCommand(
      {testing_support::BinDir() + "/Vantrel25", "-p", "Demo"},
      {"LD_PRELOAD=" + testing_support::TestsDir() + "/libvantrel_file_fault_shim.so",
       "VANTREL_FAULT_PATH=/PowerMeters/Sessions/", "VANTREL_FAULT_CALL=read", "VANTREL_FAULT_AT=1",
       "VANTREL_FAULT_ONWARD=1", "VANTREL_FAULT_ERRNO=EIO",
       "VANTREL_FAULT_FIRED=" + run.installation().dir() + "/fired"}));
  EXPECT_EQ(0, ending.signal) << run.Output();
  ASSERT_NE(std::string(), testing_support::ReadTextFile(run.installation().dir() + "/fired"))
      << "no read of a session's file was refused";
  EXPECT_EQ("3002\n", run.Query("SELECT error_number FROM project WHERE id = 1;")) << run.Output();
  EXPECT_EQ(std::vector<pid_t>(), SamplerProcesses(run));
  EXPECT_EQ(std::vector<std::string>(), Names(SessionsFolder(run)));
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

// The run tool runs the scenarios it is asked for and no other; asked for
// fewer than the overall score counts, it says beforehand that the run ends
// without that score, as it does (2020).
TEST(ChosenScenariosTest, ARunOfOneScenarioRunsThatOneAndSaysTheScoreNeedsTheOthers) {
  WholeRun run;
  const pid_t pid = run.StartCommand({testing_support::BinDir() + "/vantrel-run-scenario", "PR"}, {});
  ASSERT_GT(pid, 0);
  run.Wait(pid);
  const testing_support::ProcessResult boot = run.Boot();
  EXPECT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_EQ(run.Lines("SELECT scenario_id FROM scenario WHERE abbr = 'PR' AND subscenario_id = 0;"),
            run.Lines("SELECT DISTINCT scenario_id FROM measure_performance;"));
  EXPECT_EQ("PR\n", run.Query("SELECT scenario_list FROM project WHERE id = 1;"));
  EXPECT_EQ("2020\n", run.Query("SELECT error_number FROM project WHERE id = 1;"));
  EXPECT_NE(std::string::npos, run.Output().find("vantrel-run-scenario: the overall score needs every scenario it "
                                                 "counts (PR, CR, RE); without CR, RE this run ends without a score"))
      << run.Output();
}

}  // namespace
}  // namespace e2e
