// A run survives the loss of its process at any row of the demo's run plan.
// Each case kills the program while one row is the current one (the point
// is read from the run state in the database, never guessed by time), lets
// the machine tool boot the machine, and compares the run's tables with an
// uninterrupted run's: the rows written before the kill stay exactly as
// they were, nothing is written twice, and the run ends as its plan says.
// The planned reboot row readies the restart, so a kill there resumes
// after it and the run completes; a kill anywhere else is an unexpected
// restart (2018) and the run ends through its fatal plan. The same holds
// for kills inside the error and fatal plans of a run whose script fails,
// and for a kill in the retry of a scenario whose script failed once; a run
// the user stopped keeps its cancellation (2012) and finishes its fatal
// plan. Either way the workload files are protected again, the
// machine's configuration is back as it was and no process of the run is
// left.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "platform/files.h"

#include "support/machine_dump.h"
#include "whole_run.h"

namespace e2e {
namespace {

// The scenario script of the first scenario, and the user's stop after it.
constexpr int kScriptRow = 9;

constexpr const char* kCompleted = "0||1\n";
constexpr const char* kUnexpectedReboot = "2018|Error - unexpected reboot|1\n";
constexpr const char* kCancelled = "2012|The benchmark run was cancelled by the user|1\n";

// What the run does besides the demo plan.
enum class Run {
  kDemo,           // the plan as it stands
  kFailingScript,  // a scenario script fails below 3000: the error plan, then the fatal plan
  kRetriedScript,  // a scenario script fails once with 4005 in the conditioning pass; its retry completes
  kStoppedByUser,  // the user stops it (SIGINT) after the first scenario script
};

// The first scenario's script row runs in the conditioning pass (its first
// visit), fails and runs again in the retry (its second).
constexpr int kRetriedVisit = 2;

void Prepare(WholeRun& run, Run kind) {
  if (kind == Run::kFailingScript) AddAFailingScript(run, "", 1);
  if (kind == Run::kRetriedScript) AddAScriptThatFails(run, {4005, 1, 1, 1});
}

bool Completes(Run kind) { return kind == Run::kDemo || kind == Run::kRetriedScript; }

struct Reference {
  RunRows rows;
  std::string outcome;                // error number and message
  std::vector<std::string> scores;    // identities, then whether each score is positive
  std::string output;                 // the program's, for a failure's message
};

std::vector<std::string> ScoreRows(const WholeRun& run) {
  return run.Lines(
      "SELECT project_id, ifnull(scenario_id, 'NULL'), ifnull(subscenario_id, 'NULL'), ifnull(iteration, 'NULL'), "
      "performance, energy, battery, scenario_score, overall_score, score > 0 FROM scores "
      "ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9;");
}

std::string Outcome(const WholeRun& run) {
  return run.Query("SELECT error_number, ifnull(error_message, ''), end_time IS NOT NULL FROM project WHERE id = 1;");
}

// One uninterrupted run of the same plan, made once per test process; none
// for a run the user stops (where the stop lands is not one fixed row).
const Reference* UninterruptedRun(Run kind) {
  if (kind == Run::kStoppedByUser) return nullptr;
  static std::map<Run, Reference> references;
  auto found = references.find(kind);
  if (found == references.end()) {
    WholeRun run;
    Prepare(run, kind);
    run.RunToEnd();
    found = references.emplace(kind, Reference{run.Rows(), Outcome(run), ScoreRows(run), run.Output()}).first;
  }
  return &found->second;
}

std::vector<std::string> FirstRows(const std::vector<std::string>& rows, size_t count) {
  return std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(std::min(count, rows.size())));
}

// Whether two runs wrote the same rows under the same ids.
void ExpectSameRows(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  EXPECT_EQ(Ids(expected), Ids(actual));
  const std::multiset<std::string> want = WithoutIds(expected);
  const std::multiset<std::string> got = WithoutIds(actual);
  std::vector<std::string> missing, extra;
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
  EXPECT_TRUE(missing.empty() && extra.empty()) << "missing: " << testing::PrintToString(missing)
                                                << "\nextra: " << testing::PrintToString(extra);
}

struct KillCase {
  int row;
  const char* type;
  Run run = Run::kDemo;
  const char* status = "unknown";            // the run status at the kill
  const char* outcome = kUnexpectedReboot;   // the project's, after the boot
  bool after_reboot = false;                 // killed in the program the planned reboot started
  int visit = 0;                             // killed at this visit of the row only (0: the first)
};

// The demo's main plan, row by row (install/scenarios/90-run-plan.sql), then
// its error and fatal plans.
const KillCase kKillCases[] = {
    {1, "checkpoint"},           {2, "systeminfo"},           {3, "runsystemconfig"},
    {4, "iteration_begin"},      {5, "checkpoint"},           {6, "security"},
    {7, "decrypt"},              {8, "scenario_initialize"},  {9, "scenario_script"},
    {10, "scenario_verify"},     {11, "encrypt"},             {12, "checkpoint"},
    {13, "security"},            {14, "decrypt"},             {15, "scenario_initialize"},
    {16, "scenario_script"},     {17, "scenario_verify"},     {18, "encrypt"},
    {19, "checkpoint"},          {20, "security"},            {21, "decrypt"},
    {22, "scenario_initialize"}, {23, "scenario_script"},     {24, "scenario_verify"},
    {25, "encrypt"},             {26, "iteration_end"},       {27, "restoresystemconfig"},
    {28, "reboot", Run::kDemo, "resume", kCompleted},
    {29, "checkpoint", Run::kDemo, "unknown", kUnexpectedReboot, true},
    // The error plan protects the files again and decides on a retry,
    // which a status below 3000 never gets; the fatal plan runs then, or
    // after the user's stop.
    {31, "encrypt", Run::kFailingScript},
    {32, "retry", Run::kFailingScript},
    {34, "encrypt", Run::kFailingScript},
    {36, "checkpoint", Run::kFailingScript},
    {34, "encrypt", Run::kStoppedByUser, "canceled", kCancelled},
    // The retried script has run again with the files decrypted.
    {kScriptRow, "scenario_script", Run::kRetriedScript, "unknown", kUnexpectedReboot, false, kRetriedVisit},
};

class CrashResumeTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(CrashResumeTest, KilledWhileTheRowRunsTheRunEndsAsItsPlanSays) {
  const KillCase& kill = GetParam();
  const Reference* reference = UninterruptedRun(kill.run);
  if (reference != nullptr) {
    if (Completes(kill.run)) {
      ASSERT_EQ(kCompleted, reference->outcome) << reference->output;
    } else {
      ASSERT_NE(kCompleted, reference->outcome) << reference->output;
    }
  }
  const bool planned = std::string(kill.outcome) == kCompleted;

  WholeRun run;
  Prepare(run, kill.run);
  ASSERT_EQ(std::vector<std::string>({kill.type}),
            run.Lines("SELECT type FROM aggregation WHERE id = " + std::to_string(kill.row) + ";"));
  const std::string machine_before = run.MachineDump();
  const std::string workloads = run.installation().benchmark_dir() + "/workloads";
  const std::string files_before = testing_support::DumpFolder(workloads);

  const bool user_stops = kill.run == Run::kStoppedByUser;
  const std::string rows = (user_stops ? std::to_string(kScriptRow) + "," : std::string()) + std::to_string(kill.row) +
                           (kill.visit > 0 ? ":" + std::to_string(kill.visit) : std::string());
  const std::vector<std::string> stop = {"LD_PRELOAD=" + KillShim(), "VANTREL_STOP_LEAVING_ROW=" + rows};
  pid_t pid = run.Start(true, kill.after_reboot ? std::vector<std::string>() : stop);
  ASSERT_GT(pid, 0);
  if (kill.after_reboot) {
    // The planned reboot ends the first process; the run goes on where the
    // machine would start it again.
    ASSERT_EQ(0, run.Wait(pid).exit_code) << run.Output();
    ASSERT_EQ(1, run.PowerRequests("reboot"));
    pid = run.Start(false, stop);
  }
  if (user_stops) {
    // Stopped as the first scenario's script is done; the user's stop
    // arrives as it goes on.
    ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
    ASSERT_EQ(std::to_string(kScriptRow), run.State("aggregation_id"));
    ::kill(pid, SIGINT);
    ::kill(pid, SIGCONT);
  }
  const Ending stopped = run.Wait(pid, true);
  ASSERT_TRUE(stopped.stopped) << run.Output();
  // The kill point, as the run state in the database has it.
  EXPECT_EQ(std::to_string(kill.row), run.State("aggregation_id"));
  EXPECT_EQ(kill.status, run.State("status"));
  if (kill.run == Run::kRetriedScript) {
    EXPECT_EQ("1", run.State("retry_count"));
  }
  run.Kill(pid);

  // What the run had written is exactly what an uninterrupted run writes
  // first: the same rows under the same ids.
  const RunRows before = run.Rows();
  for (const auto& table : before.tables) {
    if (reference == nullptr) break;
    SCOPED_TRACE(table.first);
    const std::vector<std::string>& expected = reference->rows.tables.at(table.first);
    ASSERT_LE(table.second.size(), expected.size());
    ExpectSameRows(FirstRows(expected, table.second.size()), table.second);
  }

  const testing_support::ProcessResult boot = run.Boot();
  ASSERT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_EQ(1, run.PowerRequests("boot"));
  EXPECT_EQ(kill.after_reboot ? 1 : 0, run.PowerRequests("reboot"));
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(kill.outcome, Outcome(run)) << run.Output();

  // Nothing written before the kill was lost, changed or written again.
  const RunRows after = run.Rows();
  for (const auto& table : after.tables) {
    SCOPED_TRACE(table.first);
    EXPECT_TRUE(IsPrefix(before.tables.at(table.first), table.second));
    if (table.first != "log") {
      const std::multiset<std::string> contents = WithoutIds(table.second);
      EXPECT_EQ(contents.size(), std::set<std::string>(contents.begin(), contents.end()).size());
    }
  }
  if (planned) {
    // A planned restart loses nothing: the run's tables are an
    // uninterrupted run's, timings aside, and it is scored.
    for (const char* table : {"measure_performance", "measure_energy", "errors"}) {
      SCOPED_TRACE(table);
      ExpectSameRows(reference->rows.tables.at(table), after.tables.at(table));
    }
    EXPECT_EQ(reference->scores, ScoreRows(run));
    EXPECT_FALSE(reference->scores.empty());
    for (const std::string& score : reference->scores) EXPECT_EQ('1', score.back()) << score;
  }
  // The workload files are protected again, the machine is as it was, and
  // nothing the run started runs on.
  EXPECT_EQ("", DumpDifference(files_before, testing_support::DumpFolder(workloads)));
  EXPECT_EQ("", DumpDifference(machine_before, run.MachineDump()));
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

std::string RowName(const ::testing::TestParamInfo<KillCase>& info) {
  static const char* const kRunNames[] = {"", "_FailingScript", "_RetriedScript", "_StoppedByUser"};
  return "Row" + std::to_string(info.param.row) + "_" + info.param.type +
         kRunNames[static_cast<int>(info.param.run)] +
         (info.param.visit > 1 ? "_Visit" + std::to_string(info.param.visit) : std::string());
}

INSTANTIATE_TEST_SUITE_P(DemoPlan, CrashResumeTest, ::testing::ValuesIn(kKillCases), RowName);

// The database as a copy of its file and rollback journal would open: the
// sqlcipher shell rolls the copy back to its last committed state.
std::string QueryCopy(WholeRun& run, const std::string& copy, const std::string& sql) {
  return testing_support::RunProcess({"sqlcipher", "-batch", "-bail", copy},
                                     "PRAGMA key=\"x'" + run.installation().key() + "'\";\n" + sql + "\n")
      .output;
}

// The n-th write to the database file while its rollback journal exists:
// far enough into the run that the run has rows of every kind behind it.
constexpr int kTornWrite = 60;

// A power loss in the middle of a database write: half a page written, the
// transaction's journal left behind. The next start finds the last
// committed state, and the run ends as its plan says from there.
TEST(TornWriteTest, AKillInTheMiddleOfADatabaseWriteLeavesAConsistentDatabase) {
  WholeRun run;
  const std::string database = run.installation().database_path();
  const pid_t pid = run.Start(true, {"LD_PRELOAD=" + KillShim(), "VANTREL_KILL_DATABASE=" + database,
                                     "VANTREL_KILL_AT_WRITE=" + std::to_string(kTornWrite)});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(SIGKILL, run.Wait(pid).signal) << run.Output();
  run.Kill(pid);
  ASSERT_TRUE(platform::IsRegularFile(database + "-journal"));

  // What had been committed, read from a copy of the file and its journal.
  const std::string copy = run.installation().dir() + "/copy.db";
  for (const char* suffix : {"", "-journal"}) {
    testing_support::WriteTextFile(copy + suffix, testing_support::ReadTextFile(database + suffix));
  }
  EXPECT_EQ("ok\n", QueryCopy(run, copy, "PRAGMA integrity_check;"));
  const std::string status = QueryCopy(run, copy, "SELECT value FROM state WHERE key = 'status';");
  ASSERT_TRUE(status == "unknown\n" || status == "resume\n") << status;
  std::map<std::string, std::string> committed;
  for (const auto& table : kRunTables) {
    committed[table.first] = QueryCopy(run, copy, "SELECT id, " + table.second + " FROM " + table.first + " ORDER BY id;");
  }

  const testing_support::ProcessResult boot = run.Boot();
  ASSERT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_EQ("ok\n", run.Query("PRAGMA integrity_check;"));
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(status == "resume\n" ? std::string("0||1\n") : std::string("2018|Error - unexpected reboot|1\n"),
            Outcome(run));
  // The committed rows are all there, unchanged, and nothing is doubled.
  for (const auto& table : kRunTables) {
    SCOPED_TRACE(table.first);
    const std::string after = run.Query("SELECT id, " + table.second + " FROM " + table.first + " ORDER BY id;");
    EXPECT_EQ(committed[table.first], after.substr(0, committed[table.first].size()));
  }
  const std::vector<std::string> measured =
      run.Lines("SELECT count(*) = count(DISTINCT project_id || '|' || scenario_id || '|' || iteration || '|' || "
                "retry_count || '|' || opid) FROM measure_performance;");
  EXPECT_EQ(std::vector<std::string>({"1"}), measured);
}

}  // namespace
}  // namespace e2e
