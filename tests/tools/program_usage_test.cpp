// Every program the build makes (the benchmarks included), and every
// script, as a user first meets it: asked for help, called without
// arguments and called with one bad argument. One convention holds
// throughout: the usage asked for goes to stdout with status 0; a wrong call
// gets the usage on stderr and status 2; any other failure says
// "<program>: why" on stderr with status 1. (The program's own refusals stay
// 1, as 2 tells a run that ended with an error.) None of these calls leaves
// anything in the temporary folder. Each case runs the real program as a
// process, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/test_environment.h"
#include "tools/installation_builder.h"

namespace {

using testing_support::ProcessResult;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::TempDir;

enum class Stream { kOut, kErr };

struct Case {
  std::string program;  // in the build's program folder, or "scripts/..." in the sources
  std::vector<std::string> arguments;
  Stream stream;           // where everything it says goes; the other stays empty
  int exit_code;
  std::string first_line;  // what the first line it says starts with
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string Path(const std::string& program) {
  return program.rfind("scripts/", 0) == 0 ? testing_support::SourceDir() + "/" + program
                                           : testing_support::BinDir() + "/" + program;
}

// The benchmarks of scripts/bench, asked for help and given an option none
// takes; without arguments they run.
const char* const kBenchmarks[] = {
    "bench_crypto",     "bench_scores",    "controller_row_cost", "harness_idle_cost", "harness_round_trip",
    "journal_choices",  "peak_memory",     "report_bench",        "resume_startup",    "scenario_bench",
    "startup_bench",
};

std::vector<Case> BenchmarkCases() {
  std::vector<Case> cases = {
      {"bench_bare_frame", {"--help"}, Stream::kOut, 0, "usage: bench_bare_frame <title>"},
      {"bench_bare_frame", {}, Stream::kErr, 2, "usage: bench_bare_frame <title>"},
      {"bench_crypto", {"0"}, Stream::kErr, 2, "usage: bench_crypto [size in MiB]"},
  };
  for (const std::string name : kBenchmarks) {
    cases.push_back({name, {"--help"}, Stream::kOut, 0, "usage: " + name});
    cases.push_back({name, {"--no-such-option"}, Stream::kErr, 2, "usage: " + name});
  }
  return cases;
}

// Help, no argument and one bad argument of every program; the scripts
// are asked for help and given a bad argument only (without arguments they
// build, test or install).
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"Vantrel25", {"--help"}, Stream::kOut, 0, "Usage: Vantrel25 "},
      {"Vantrel25", {"-h"}, Stream::kOut, 0, "Usage: Vantrel25 "},
      {"Vantrel25", {}, Stream::kErr, 1, "Vantrel25: no display could be opened: DISPLAY is not set"},
      // Refused before the display is looked for.
      {"Vantrel25", {"-p", "Night\xff"}, Stream::kErr, 1, "Vantrel25: Option 'p': the project name is not UTF-8"},
      {"Vantrel25", {"--no-such-option"}, Stream::kErr, 1, "Vantrel25: Unknown long option 'no-such-option'"},
      {"ampwell", {"--help"}, Stream::kOut, 0, "usage: ampwell start"},
      {"ampwell", {}, Stream::kErr, 2, "usage: ampwell start"},
      {"ampwell", {"begin"}, Stream::kErr, 2, "usage: ampwell start"},
      {"penwick", {"--help"}, Stream::kOut, 0, "usage: penwick time"},
      {"penwick", {}, Stream::kErr, 2, "usage: penwick time"},
      {"penwick", {"bogus"}, Stream::kErr, 2, "usage: penwick time"},
      {"vantrel-machine", {"--help"}, Stream::kOut, 0, "usage: vantrel-machine boot"},
      {"vantrel-machine", {}, Stream::kErr, 2, "usage: vantrel-machine boot"},
      {"vantrel-machine", {"reboot"}, Stream::kErr, 2, "usage: vantrel-machine boot"},
      {"vantrel-msinfo32", {"--help"}, Stream::kOut, 0, "usage: vantrel-msinfo32 /nfo"},
      {"vantrel-msinfo32", {}, Stream::kErr, 2, "usage: vantrel-msinfo32 /nfo"},
      {"vantrel-msinfo32", {"/report"}, Stream::kErr, 2, "usage: vantrel-msinfo32 /nfo"},
      {"vantrel-power-sampler", {"--help"}, Stream::kOut, 0, "usage: vantrel-power-sampler --source"},
      {"vantrel-power-sampler", {}, Stream::kErr, 2, "usage: vantrel-power-sampler --source"},
      {"vantrel-power-sampler", {"--source"}, Stream::kErr, 2, "usage: vantrel-power-sampler --source"},
      {"vantrel-make-installation", {"--help"}, Stream::kOut, 0, "usage: vantrel-make-installation <install"},
      {"vantrel-make-installation", {}, Stream::kErr, 2, "usage: vantrel-make-installation <install"},
      {"vantrel-make-installation", {"install"}, Stream::kErr, 2, "usage: vantrel-make-installation <install"},
      {"vantrel-inspect", {"--help"}, Stream::kOut, 0, "usage: vantrel-inspect "},
      {"vantrel-inspect", {}, Stream::kOut, 0, "Benchmark"},
      {"vantrel-inspect", {"extra"}, Stream::kErr, 2, "usage: vantrel-inspect "},
      {"vantrel-run-scenario", {"--help"}, Stream::kOut, 0, "usage: vantrel-run-scenario <scenario"},
      {"vantrel-run-scenario", {}, Stream::kErr, 2, "vantrel-run-scenario: no run in progress"},
      {"vantrel-run-scenario", {"XX"}, Stream::kErr, 2,
       "vantrel-run-scenario: no scenario XX in this installation; its scenarios: PR, CR, RE"},
      {"vantrel-winprog", {"--help"}, Stream::kOut, 0, "usage: vantrel-winprog <program>"},
      {"vantrel-winprog", {}, Stream::kErr, 2, "usage: vantrel-winprog <program>"},
      {"vantrel-winprog", {"notepad"}, Stream::kErr, 2, "vantrel-winprog: no emulated program notepad"},
      {"scripts/bench", {"--help"}, Stream::kOut, 0, "usage: scripts/bench"},
      {"scripts/bench", {"--quick"}, Stream::kErr, 2, "usage: scripts/bench"},
      {"scripts/benchmark_run.sh", {"--help"}, Stream::kOut, 0, "usage: scripts/benchmark_run.sh"},
      {"scripts/benchmark_run.sh", {}, Stream::kErr, 2, "usage: scripts/benchmark_run.sh"},
      {"scripts/build", {"--help"}, Stream::kOut, 0, "usage: scripts/build [release]"},
      {"scripts/build", {"debug"}, Stream::kErr, 2, "usage: scripts/build [release]"},
      {"scripts/calibrate", {"--help"}, Stream::kOut, 0, "usage: scripts/calibrate [iterations]"},
      {"scripts/calibrate", {"0"}, Stream::kErr, 2, "usage: scripts/calibrate [iterations]"},
      {"scripts/check-layers", {"--help"}, Stream::kOut, 0, "usage: scripts/check-layers [--report]"},
      {"scripts/check-layers", {"--fix"}, Stream::kErr, 2, "usage: scripts/check-layers [--report]"},
      {"scripts/demo", {"--help"}, Stream::kOut, 0, "usage: scripts/demo"},
      {"scripts/demo", {"again"}, Stream::kErr, 2, "usage: scripts/demo"},
      {"scripts/fuzz", {"--help"}, Stream::kOut, 0, "usage: scripts/fuzz [--seconds N] [target...]"},
      {"scripts/fuzz", {"--seconds"}, Stream::kErr, 2, "usage: scripts/fuzz [--seconds N] [target...]"},
      {"scripts/fuzz", {"fuzz_nothing"}, Stream::kErr, 2, "fuzz: no fuzz target fuzz_nothing"},
      {"scripts/setup", {"--help"}, Stream::kOut, 0, "usage: scripts/setup"},
      {"scripts/setup", {"--yes"}, Stream::kErr, 2, "usage: scripts/setup"},
      {"scripts/test", {"--help"}, Stream::kOut, 0, "usage: scripts/test"},
      {"scripts/test", {"fast"}, Stream::kErr, 2, "usage: scripts/test"},
  };
  return cases;
}

// The table: the programs' and scripts' cases, then the benchmarks'.
std::vector<Case> AllCases() {
  std::vector<Case> all = Cases();
  for (Case& c : BenchmarkCases()) all.push_back(std::move(c));
  return all;
}

// The cases in lanes that may run side by side, each lane in table order:
// one lane per program, and one for the tools that take the installation's
// lock, which a second one at the same time would find held.
std::vector<std::vector<size_t>> Lanes(const std::vector<Case>& cases) {
  const std::set<std::string> locking = {"vantrel-inspect", "vantrel-run-scenario"};
  std::vector<std::vector<size_t>> lanes;
  std::map<std::string, size_t> lane_of;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string key = locking.count(cases[i].program) ? "the installation's lock" : cases[i].program;
    const auto found = lane_of.emplace(key, lanes.size());
    if (found.second) lanes.emplace_back();
    lanes[found.first->second].push_back(i);
  }
  return lanes;
}

class ProgramUsageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::create_directory(temporary_));
    ASSERT_TRUE(install::BuildInstallation(testing_support::SourceDir() + "/install", benchmark_dir_).ok());
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", benchmark_dir_).ok());
  }

  // Each case with the installation named, in a home of the test's own,
  // outside any run of the program and without a display, with `temporary`
  // as its temporary folder.
  static ProcessResult Run(const Case& c, const std::string& temporary) {
    std::vector<std::string> argv = {"env", "-u", "VANTREL_PROGRAM_DIR", "-u", "VANTREL_AMPWELL_SHM",
                                     "-u", "DISPLAY", "TMPDIR=" + temporary};
    argv.push_back(Path(c.program));
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    return RunProcess(argv);
  }

  // What was left in a temporary folder.
  static std::vector<std::string> Leftovers(const std::string& temporary) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
      left.push_back(entry.path().filename().string());
    }
    return left;
  }

  TempDir temp_;
  std::string benchmark_dir_ = temp_.File("Benchmark");
  std::string temporary_ = temp_.File("Temporary");
  ScopedEnv benchmark_env_{"BENCHMARK_DIR", benchmark_dir_};
  ScopedEnv machine_env_{"VANTREL_MACHINE", benchmark_dir_ + "/Machine"};
  ScopedEnv temporary_env_{"TMPDIR", temporary_};
};

// The cases run side by side, a lane at a time per worker, each in a
// temporary folder of its own; they are judged afterwards, in table order.
TEST_F(ProgramUsageTest, HelpNoArgumentAndABadArgumentFollowOneConvention) {
  const std::vector<Case> cases = AllCases();
  std::vector<std::string> temporaries(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    temporaries[i] = temporary_ + "/" + std::to_string(i);
    ASSERT_TRUE(std::filesystem::create_directory(temporaries[i]));
  }
  const std::vector<std::vector<size_t>> lanes = Lanes(cases);
  std::vector<ProcessResult> results(cases.size());
  std::atomic<size_t> next_lane{0};
  const size_t worker_count = std::min<size_t>(lanes.size(), std::max(2u, std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  for (size_t w = 0; w < worker_count; ++w) {
    workers.emplace_back([&] {
      for (size_t lane = next_lane++; lane < lanes.size(); lane = next_lane++) {
        for (size_t i : lanes[lane]) results[i] = Run(cases[i], temporaries[i]);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const ProcessResult& result = results[i];
    std::string call = c.program;
    for (const std::string& argument : c.arguments) call += " " + argument;
    SCOPED_TRACE(call);
    const std::string& said = c.stream == Stream::kOut ? result.output : result.errors;
    const std::string& other = c.stream == Stream::kOut ? result.errors : result.output;
    EXPECT_EQ(result.exit_code, c.exit_code) << result.output << result.errors;
    EXPECT_EQ(FirstLine(said).rfind(c.first_line, 0), 0u) << said << other;
    // A wrong call is told how to call.
    if (c.exit_code == 2) {
      EXPECT_NE(said.find("usage: "), std::string::npos) << said;
    }
    EXPECT_EQ(other, "");
    EXPECT_EQ(Leftovers(temporaries[i]), std::vector<std::string>());
  }
}

// Without an installation named, the program still answers its command line
// at once, before it looks for anything (a box would wait: the time-out
// ends the program then, and the case fails); with a display, a start that
// has no installation to work on says which variable to set.
TEST_F(ProgramUsageTest, WithoutAnInstallationTheProgramAnswersAtOnce) {
  const char* display = std::getenv("DISPLAY");
  const bool has_display = display != nullptr && *display != '\0';
  struct Answer {
    std::vector<std::string> arguments;
    bool with_display;
    Stream stream;
    int exit_code;
    std::string first_line;
  } answers[] = {
      {{"--help"}, false, Stream::kOut, 0, "Usage: Vantrel25 "},
      {{"-i", "0"}, false, Stream::kErr, 1, "Vantrel25: Option 'i': 0 is out of range (1 to 2147483647)"},
      {{"-i", "-1"}, false, Stream::kErr, 1, "Vantrel25: Option 'i': -1 is out of range (1 to 2147483647)"},
      {{"--no-such-option"}, false, Stream::kErr, 1, "Vantrel25: Unknown long option 'no-such-option'"},
      {{"-p", "Night", "-i", "0"}, true, Stream::kErr, 1, "Vantrel25: Option 'i': 0 is out of range"},
      {{"-p", "Night"}, true, Stream::kErr, 1, "Vantrel25: the environment variable BENCHMARK_DIR is not set; set "
                                               "BENCHMARK_DIR to the folder the benchmark is installed in"},
      {{}, true, Stream::kErr, 1, "Vantrel25: the environment variable BENCHMARK_DIR is not set"},
  };
  for (const Answer& answer : answers) {
    if (answer.with_display && !has_display) continue;
    std::string call = "Vantrel25";
    for (const std::string& argument : answer.arguments) call += " " + argument;
    SCOPED_TRACE(call);
    std::vector<std::string> argv = {"timeout", "-s", "KILL", "300", "env", "-u", "BENCHMARK_DIR",
                                     "-u", "VANTREL_PROGRAM_DIR"};
    if (!answer.with_display) argv.insert(argv.end(), {"-u", "DISPLAY"});
    argv.push_back(Path("Vantrel25"));
    argv.insert(argv.end(), answer.arguments.begin(), answer.arguments.end());
    const ProcessResult result = RunProcess(argv);
    const std::string& said = answer.stream == Stream::kOut ? result.output : result.errors;
    EXPECT_EQ(result.exit_code, answer.exit_code) << result.output << result.errors;
    EXPECT_EQ(FirstLine(said).rfind(answer.first_line, 0), 0u) << said;
    EXPECT_EQ(said.find("reinstall"), std::string::npos) << said;
  }
}

// The table above holds every program the build puts in its program
// folder (the list CMake makes of its targets) and every file of scripts/.
TEST_F(ProgramUsageTest, TheTableHoldsEveryProgramAndScript) {
  std::set<std::string> built, scripts;
  std::istringstream list(VANTREL_PROGRAMS);
  for (std::string name; std::getline(list, name, ';');) built.insert(name);
  for (const auto& entry : std::filesystem::directory_iterator(testing_support::SourceDir() + "/scripts")) {
    scripts.insert("scripts/" + entry.path().filename().string());
  }
  std::set<std::string> covered_programs, covered_scripts;
  for (const Case& c : AllCases()) {
    (c.program.rfind("scripts/", 0) == 0 ? covered_scripts : covered_programs).insert(c.program);
  }
  EXPECT_EQ(covered_programs, built);
  EXPECT_EQ(covered_scripts, scripts);
}

}  // namespace
