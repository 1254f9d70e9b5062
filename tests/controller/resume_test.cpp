// A run survives the end of its process: at the plan's reboot row (the
// machine tool boots the machine again and the program goes on after that
// row) and at an arbitrary moment (SIGKILL; the next boot finds the run
// interrupted and ends it on the fatal path). Each row of the run's tables
// is written once.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "controller_fixture.h"
#include "core/database/database.h"
#include "platform/files.h"
#include "platform/machine_power.h"
#include "platform/process_session.h"
#include "support/process.h"
#include "support/shipped_scenarios.h"

extern char** environ;

namespace controller_test {
namespace {

class ResumeTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("VANTREL_TIME_SCALE", "10"));
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("BENCHMARK_TIMEOUT_MULT", "10"));
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("VANTREL_PROGRAM_DIR", testing_support::BinDir()));
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("ASAN_OPTIONS", "detect_leaks=0"));
    // The programs open the database themselves.
    core::CloseDatabase();
  }

  std::string Tool() const { return testing_support::BinDir() + "/vantrel-run-scenario"; }
  // A new run of every shipped scenario.
  std::vector<std::string> NewRunCommand() const {
    std::vector<std::string> command = {Tool()};
    for (const std::string& abbreviation : testing_support::ShippedAbbreviations()) command.push_back(abbreviation);
    return command;
  }
  testing_support::ProcessResult Boot() {
    return testing_support::RunProcess({testing_support::BinDir() + "/vantrel-machine", "boot", "--max-boots", "3"});
  }
  std::string Query(const std::string& sql) { return installation_->Sqlcipher(sql).output; }
  std::vector<std::string> Lines(const std::string& sql) {
    std::vector<std::string> lines;
    std::istringstream stream(Query(sql));
    for (std::string line; std::getline(stream, line);) {
      if (line != "ok") lines.push_back(line);
    }
    return lines;
  }
  int Count(const std::string& request) {
    std::vector<platform::PowerJournalEntry> entries;
    platform::ReadPowerJournal(&entries);
    return platform::CountPowerRequests(entries, request);
  }

  std::vector<std::unique_ptr<testing_support::ScopedEnv>> env_;
};

TEST_F(ResumeTest, ARebootRowEndsTheProcessAndTheNextBootFinishesTheRun) {
  testing_support::ProcessResult first = testing_support::RunProcess(NewRunCommand());
  // The process ended at the reboot row, the way a reboot ends it.
  ASSERT_EQ(1, Count("reboot")) << first.output << first.errors;
  EXPECT_EQ("resume\n", Query("SELECT value FROM state WHERE key = 'status';"));
  EXPECT_EQ(Query("SELECT id FROM aggregation WHERE type = 'reboot';"),
            Query("SELECT value FROM state WHERE key = 'aggregation_id';"));
  testing_support::ProcessResult boot = Boot();
  ASSERT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_EQ(1, Count("boot"));
  EXPECT_EQ(1, Count("reboot"));
  // The run ended without an error, with every operation of both passes
  // recorded once, as an uninterrupted run records them.
  EXPECT_EQ("0|\n", Query("SELECT error_number, ifnull(error_message, '') FROM project WHERE id = 1;"));
  EXPECT_EQ(testing_support::ShippedMeasurementRows(1),
            Lines("SELECT scenario_id, iteration, retry_count, opid FROM measure_performance WHERE project_id = 1 "
                  "ORDER BY iteration, opid;"));
  EXPECT_EQ("0\n", Query("SELECT count(*) FROM errors;"));
  // The finished run's report, where the run tool says it is.
  const std::string report = installation_->dir() + "/Home/Desktop/Results/Demo.pdf";
  EXPECT_TRUE(platform::IsRegularFile(report));
  EXPECT_NE(std::string::npos, boot.output.find("report: " + report + "\n")) << boot.output;
  // The run log spans both boots; the second goes on after the reboot row.
  EXPECT_EQ(std::vector<std::string>({"ReadyState::Enter: Entering state", "ConnectedState::Enter: Entering state",
                                      "RunningState::Enter: Entering state", "ReadyState::Enter: Entering state",
                                      "ConnectedState::Enter: Entering state",
                                      "RunningState::Enter: Entering state", "DoneState::Enter: Entering state"}),
            Lines("SELECT message FROM log WHERE message LIKE '%Entering state' ORDER BY rowid;"));
  // Clean-up: a new run may start, and nothing starts at the next boot.
  EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
}

TEST_F(ResumeTest, AKilledRunEndsOnTheFatalPathAtTheNextBoot) {
  // Started in a session of its own, so that the kill below ends every
  // process of the run (its scripts lead process groups of their own), as a
  // power loss does.
  std::vector<std::string> args = NewRunCommand();
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  ASSERT_EQ(0, posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ));
  posix_spawnattr_destroy(&attributes);
  // Killed while the first scripts run (the first script section's row).
  const std::string script_row =
      Query("SELECT id FROM aggregation WHERE type = 'scenario_script' ORDER BY id LIMIT 1;");
  bool reached = false;
  for (int i = 0; i < 600 && !reached; ++i) {
    reached = Query("SELECT value FROM state WHERE key = 'aggregation_id';") == script_row;
    if (!reached) usleep(50000);
  }
  kill(pid, SIGKILL);
  platform::KillSession(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(reached);
  const std::vector<std::string> before =
      Lines("SELECT scenario_id, iteration, retry_count, opid FROM measure_performance ORDER BY id;");
  testing_support::ProcessResult boot = Boot();
  EXPECT_EQ(1, Count("boot")) << boot.output << boot.errors;
  EXPECT_EQ(0, Count("reboot"));
  // The restart was not planned: the run ends on the fatal path at once.
  EXPECT_EQ("2018|Error - unexpected reboot\n",
            Query("SELECT error_number, error_message FROM project WHERE id = 1;"));
  const std::vector<std::string> after =
      Lines("SELECT scenario_id, iteration, retry_count, opid FROM measure_performance ORDER BY id;");
  EXPECT_EQ(before, after);
  EXPECT_EQ(after.size(), std::set<std::string>(after.begin(), after.end()).size());
  EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
}

}  // namespace
}  // namespace controller_test
