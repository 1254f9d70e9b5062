// The database stops taking writes at one step of the run's end (through
// the failing-writes shim, preloaded into the start that ends the run): the
// results XML, the charts, the report, its note, its outcome, the clearing
// of the run state after each of its statements; with a disk that fails
// every write (and then every read: a journal that cannot be taken back),
// or a full one; or one read refused once while the report is made. That
// start places no report without its data or without its note. With the
// database whole again, the next start ends the run: one report of the
// project in Results, the recorded one, whole (qpdf), with the project's
// data (pdftotext), error 0, the run state "newrun" and the machine as it
// was. Everything is judged by tools we did not write.

#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "whole_run.h"

namespace e2e {
namespace {

std::string Program() { return testing_support::BinDir() + "/Vantrel25"; }
std::string FailingWritesShim() { return testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so"; }

// The reports in the results folder.
std::vector<std::string> Reports() {
  std::vector<std::string> names;
  for (const std::string& name : Names(ResultsFolder())) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) names.push_back(name);
  }
  return names;
}

// The project's reports and the parts of one in the results folder.
std::vector<std::string> ReportNames() {
  std::vector<std::string> names;
  for (const std::string& name : Names(ResultsFolder())) {
    if (name.rfind("Demo", 0) == 0 || name.rfind(".vantrel-aside-", 0) == 0) names.push_back(name);
  }
  return names;
}

// The report's text as pdftotext reads it, or why it could not.
std::string ReportText(const std::string& report) {
  const testing_support::ProcessResult text = testing_support::RunProcess({"pdftotext", report, "-"});
  return text.exit_code == 0 ? text.output : "pdftotext failed: " + text.errors;
}

// Whole (qpdf) and holding the project's data: its name, its iteration
// count and a score.
void ExpectTheProjectsData(const std::string& report) {
  const testing_support::ProcessResult check = testing_support::RunProcess({"qpdf", "--check", report});
  EXPECT_EQ(0, check.exit_code) << check.output << check.errors;
  const std::string text = ReportText(report);
  EXPECT_NE(std::string::npos, text.find("Demo")) << text;
  EXPECT_EQ(std::string::npos, text.find("Iteration -1")) << text;
  EXPECT_NE(std::string::npos, text.find("Iteration 1")) << text;
}

// Where the start that ends the run finds its database refusing writes.
struct Refusal {
  const char* name;
  const char* from_file;  // from the moment a file whose path holds this is made or written
  const char* from_sql;   // or from the statement that holds this
  const char* error;      // what the failing calls say
  const char* reads;      // "1": reads fail too, as after a journal that could not be taken back;
                          // "only": reads alone fail; "": reads work
  bool once;              // only the first call that would fail does: a passing disk error
  bool report_may_stay;   // the report was whole and noted before the refusal
};

const Refusal kRefusals[] = {
    {"DiskErrorsFromTheResultsXml", "/vantrel-results-", "", "EIO", "", false, false},
    {"FullDiskFromTheResultsXml", "/vantrel-results-", "", "ENOSPC", "", false, false},
    {"DiskErrorsFromTheCharts", "/chart-", "", "EIO", "", false, false},
    {"DiskErrorsFromTheReport", "/.vantrel-aside-", "", "EIO", "", false, false},
    {"FullDiskFromTheReport", "/.vantrel-aside-", "", "ENOSPC", "", false, false},
    {"DiskErrorsFromItsNote", "", "report_placing", "EIO", "", false, false},
    {"FullDiskFromItsNote", "", "report_placing", "ENOSPC", "", false, false},
    {"DiskErrorsFromTheOutcome", "", "'report_path'", "EIO", "", false, true},
    {"AJournalThatCannotBeTakenBackFromTheCharts", "/chart-", "", "EIO", "1", false, false},
    // The run state's clearing: the report is recorded, the run is not
    // cleared, after the first statement of the clearing and after its last.
    {"FullDiskAfterTheResetsFirstStatement", "", "SET value = null WHERE key <> 'status'", "ENOSPC", "", false, true},
    {"DiskErrorsAfterTheResetsLastStatement", "", "SET value = 'newrun' WHERE key == 'status'", "EIO", "", false,
     true},
    // A passing read error costs no report: the report stays due. At the
    // XML the refusal comes after a read of its own (at the moment its file
    // is made, the first read is the run log's line, which costs that line
    // alone, and the report is written).
    {"AReadRefusedOnceAtTheResultsXml", "", "key = 'bitness'", "EIO", "only", true, false},
    {"AReadRefusedOnceAtTheCharts", "/chart-", "", "EIO", "only", true, false},
};

class EndRefusedWritesTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(EndRefusedWritesTest, NoReportWithoutItsDataAndOneReportOnceTheDatabaseIsWhole) {
  const Refusal& refusal = GetParam();
  WholeRun run;
  const Before before = Look(run);
  const Ending first = run.Wait(run.StartCommand({Program(), "-p", "Demo"}, {}));
  ASSERT_EQ(0, first.exit_code) << run.Output();
  ASSERT_EQ("resume", run.State("status")) << run.Output();

  std::vector<std::string> shim = {"LD_PRELOAD=" + FailingWritesShim(),
                                   "VANTREL_FAIL_DATABASE=" + run.installation().database_path(),
                                   std::string("VANTREL_FAIL_ERRNO=") + refusal.error};
  if (*refusal.from_file != '\0') shim.push_back(std::string("VANTREL_FAIL_WRITES_FROM_FILE=") + refusal.from_file);
  if (*refusal.from_sql != '\0') shim.push_back(std::string("VANTREL_FAIL_WRITES_FROM_SQL=") + refusal.from_sql);
  if (*refusal.reads != '\0') shim.push_back(std::string("VANTREL_FAIL_READS=") + refusal.reads);
  if (refusal.once) shim.push_back("VANTREL_FAIL_ONCE=1");
  const Ending refused = run.Wait(run.StartCommand({Program()}, shim));
  EXPECT_EQ(0, refused.signal) << run.Output();
  EXPECT_NE(0, refused.exit_code) << "an end the database did not keep\n" << run.Output();
  // A cleared run leaves the next start nothing to end: it would wait for
  // the user at its window.
  ASSERT_NE("newrun", run.State("status")) << "the run was not kept for the next start\n" << run.Output();
  // Nobody may be at the screen: standard error says what the window says.
  const std::string errors = testing_support::ReadTextFile(run.installation().dir() + "/program.err");
  EXPECT_NE(std::string::npos, errors.find("is kept for the next start (error 2000: ")) << errors;
  const std::vector<std::string> left = ReportNames();
  if (refusal.report_may_stay && !left.empty()) {
    ASSERT_EQ(std::vector<std::string>({"Demo.pdf"}), left);
    ExpectTheProjectsData(ResultsFolder() + "/Demo.pdf");
  } else {
    EXPECT_EQ(std::vector<std::string>(), left) << "a report placed without its data or its note\n" << run.Output();
  }

  // Whole again: the next start ends the run with one report, recorded.
  const Ending next = run.Wait(run.StartCommand({Program()}, {}));
  EXPECT_EQ(0, next.signal) << run.Output();
  EXPECT_EQ(0, next.exit_code) << run.Output();
  EXPECT_EQ("newrun", run.State("status"));
  const std::string report = ResultsFolder() + "/Demo.pdf";
  EXPECT_EQ(std::vector<std::string>({"Demo.pdf"}), ReportNames());
  EXPECT_EQ(std::vector<std::string>({report}),
            run.Lines("SELECT value FROM settings WHERE project_id = 1 AND name = 'report_path';"));
  EXPECT_EQ(std::vector<std::string>({"0|1"}), run.Lines("SELECT error_number, valid FROM project WHERE id = 1;"))
      << run.Output();
  ExpectTheProjectsData(report);
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

INSTANTIATE_TEST_SUITE_P(EndSteps, EndRefusedWritesTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// One write of the database refused once (a passing disk error) just after
// the end wrote its first score row: the end's scores, validity and report
// are all or none, and tried again, so the run ends whole at that start.
TEST(EndScoreWriteTest, AScoreWriteRefusedOnceIsTriedAgain) {
  WholeRun run;
  const Before before = Look(run);
  ASSERT_EQ(0, run.Wait(run.StartCommand({Program(), "-p", "Demo"}, {})).exit_code) << run.Output();
  ASSERT_EQ("resume", run.State("status")) << run.Output();
  const Ending end = run.Wait(run.StartCommand(
      {Program()}, {"LD_PRELOAD=" + FailingWritesShim(), "VANTREL_FAIL_DATABASE=" + run.installation().database_path(),
                    "VANTREL_FAIL_WRITES_FROM_SQL=INSERT OR REPLACE INTO 'scores'", "VANTREL_FAIL_ONCE=1"}));
  EXPECT_EQ(0, end.signal) << run.Output();
  EXPECT_EQ(0, end.exit_code) << run.Output();
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  EXPECT_EQ(std::vector<std::string>({"0|1|1"}),
            run.Lines("SELECT error_number, valid, (SELECT count(*) > 0 FROM scores) FROM project WHERE id = 1;"))
      << run.Output();
  EXPECT_EQ(std::vector<std::string>({"Demo.pdf"}), ReportNames());
  ExpectAsBefore(run, before);
}

// The id of the first plan row of `type`.
std::string RowOf(const WholeRun& run, const std::string& type) {
  const std::vector<std::string> rows = run.Lines("SELECT min(id) FROM aggregation WHERE type = '" + type + "';");
  return rows.empty() ? std::string() : rows[0];
}

// A run kept for the next start: the user's stop in the start delay whose
// clearing the database refuses (the run state stays "completed"), and a
// battery run that stored "completed" at its threshold, with no report's
// mark, before the machine died. The next start,
// with the database whole, ends it once, as failed where nothing says
// otherwise: the run state "newrun", the machine and the workload files as
// they were (the restart value gone with them), no report but the one a
// new run writes, and a new run then completes.
struct KeptRoad {
  const char* name;
  bool battery;  // else the stop in the start delay
  const char* error_number;  // the kept run's failure, as the next start records it
  bool end_stored;           // else the next start says that the run's end was never stored
};

const KeptRoad kKeptRoads[] = {
    {"AStopInTheStartDelayWhoseClearingIsRefused", false, "2012", true},
    {"ABatteryRunEndedAtItsThreshold", true, "2000", false},
};

class KeptRunTest : public ::testing::TestWithParam<KeptRoad> {};

TEST_P(KeptRunTest, TheNextStartEndsTheRunOnceAndANewRunCompletes) {
  const KeptRoad& road = GetParam();
  WholeRun run;
  const Before before = Look(run);
  std::vector<std::string> shims = {"VANTREL_SHIM_PROGRAM=" + Program()};
  if (road.battery) {
    // Stopped as the scenario begins, the machine's configuration applied.
    const std::string row = RowOf(run, "scenario_initialize");
    ASSERT_FALSE(row.empty());
    shims.push_back("LD_PRELOAD=" + KillShim());
    shims.push_back("VANTREL_STOP_LEAVING_ROW=" + row);
  } else {
    // Stopped once the new run's project is made, in the start delay; the
    // writes fail from the clearing of the run state on.
    shims.push_back("LD_PRELOAD=" + KillShim() + ":" + FailingWritesShim());
    shims.push_back("VANTREL_STOP_AFTER_STATUS=unknown");
    shims.push_back("VANTREL_FAIL_DATABASE=" + run.installation().database_path());
    shims.push_back("VANTREL_FAIL_WRITES_FROM_SQL=SET value = null WHERE key <> 'status'");
  }
  const pid_t pid = run.StartCommand({Program(), "-p", "Demo"}, shims);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
  if (road.battery) {
    // What the threshold's answer stores; then the battery is empty.
    run.Query("UPDATE state SET value = 'completed' WHERE key = 'status';");
    run.Kill(pid);
  } else {
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    const Ending stopped = run.Wait(pid);
    EXPECT_EQ(0, stopped.signal) << run.Output();
    EXPECT_NE(0, stopped.exit_code) << run.Output();
  }
  ASSERT_EQ("completed", run.State("status")) << run.Output();
  if (!road.end_stored) {
    ASSERT_EQ(std::vector<std::string>(),
              run.Lines("SELECT value FROM settings WHERE project_id = 1 AND name = 'report_due';"));
  }

  // The database whole: the start (as the machine's boot makes it) ends
  // the run once, as failed, and says so.
  const Ending next = run.Wait(run.StartCommand({Program()}, {}));
  EXPECT_EQ(0, next.signal) << run.Output();
  EXPECT_NE(0, next.exit_code) << run.Output();
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  EXPECT_EQ(std::vector<std::string>({road.error_number}),
            run.Lines("SELECT error_number FROM project WHERE id = 1;"));
  if (!road.end_stored) {
    EXPECT_NE(std::string::npos, run.Output().find("The last run did not end as it should")) << run.Output();
  }
  // The run's own report, when its end makes one: once at most, recorded.
  const std::vector<std::string> ended = ReportNames();
  ASSERT_LE(ended.size(), 1u) << run.Output();
  if (!ended.empty()) {
    EXPECT_EQ("Demo.pdf", ended.front());
    EXPECT_EQ(1u, run.Lines("SELECT value FROM settings WHERE project_id = 1 AND name = 'report_path';").size());
  }
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());

  // Once only, and a new run then completes with its one report.
  const Ending again = run.Wait(run.StartCommand({Program(), "-p", "New"}, {}));
  EXPECT_EQ(0, again.exit_code) << run.Output();
  const testing_support::ProcessResult boot = run.Boot();
  EXPECT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(std::vector<std::string>({"0|1"}), run.Lines("SELECT error_number, valid FROM project WHERE id = 2;"))
      << run.Output();
  std::vector<std::string> reports = ended;
  reports.push_back("New.pdf");
  EXPECT_EQ(reports, Reports());
  ExpectAsBefore(run, before);
}

INSTANTIATE_TEST_SUITE_P(KeptRuns, KeptRunTest, ::testing::ValuesIn(kKeptRoads),
                         [](const ::testing::TestParamInfo<KeptRoad>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
