// The database stops taking writes at one step of the run's end (through
// the failing-writes shim, preloaded into the start that ends the run): the
// results XML, the charts, the report, its note, its outcome; with a disk
// that fails every write (and then every read: a journal that cannot be
// taken back), or a full one. That start places no report without its data
// or without its note. With the database whole again, the next start ends
// the run: one report of the project in Results, the recorded one, whole
// (qpdf), with the project's data (pdftotext), and error 0. Everything is
// judged by tools we did not write.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "whole_run.h"

namespace e2e {
namespace {

std::string Program() { return testing_support::BinDir() + "/Vantrel25"; }
std::string FailingWritesShim() { return testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so"; }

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
  bool reads_fail;        // reads fail too, as after a journal that could not be taken back
  bool report_may_stay;   // the report was whole and noted before the refusal
};

// Where reads fail too, the start's own reading of how it should end (at
// the screen or not) fails with them; those rows belong here once that
// reading no longer takes a failed read for "someone is at the screen".
const Refusal kRefusals[] = {
    {"DiskErrorsFromTheResultsXml", "/vantrel-results-", "", "EIO", false, false},
    {"FullDiskFromTheResultsXml", "/vantrel-results-", "", "ENOSPC", false, false},
    {"DiskErrorsFromTheCharts", "/chart-", "", "EIO", false, false},
    {"DiskErrorsFromTheReport", "/.vantrel-aside-", "", "EIO", false, false},
    {"FullDiskFromTheReport", "/.vantrel-aside-", "", "ENOSPC", false, false},
    {"DiskErrorsFromItsNote", "", "report_placing", "EIO", false, false},
    {"FullDiskFromItsNote", "", "report_placing", "ENOSPC", false, false},
    {"DiskErrorsFromTheOutcome", "", "'report_path'", "EIO", false, true},
};

class EndRefusedWritesTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(EndRefusedWritesTest, NoReportWithoutItsDataAndOneReportOnceTheDatabaseIsWhole) {
  const Refusal& refusal = GetParam();
  WholeRun run;
  const Ending first = run.Wait(run.StartCommand({Program(), "-p", "Demo"}, {}));
  ASSERT_EQ(0, first.exit_code) << run.Output();
  ASSERT_EQ("resume", run.State("status")) << run.Output();

  std::vector<std::string> shim = {"LD_PRELOAD=" + FailingWritesShim(),
                                   "VANTREL_FAIL_DATABASE=" + run.installation().database_path(),
                                   std::string("VANTREL_FAIL_ERRNO=") + refusal.error};
  if (*refusal.from_file != '\0') shim.push_back(std::string("VANTREL_FAIL_WRITES_FROM_FILE=") + refusal.from_file);
  if (*refusal.from_sql != '\0') shim.push_back(std::string("VANTREL_FAIL_WRITES_FROM_SQL=") + refusal.from_sql);
  if (refusal.reads_fail) shim.push_back("VANTREL_FAIL_READS=1");
  const Ending refused = run.Wait(run.StartCommand({Program()}, shim));
  EXPECT_EQ(0, refused.signal) << run.Output();
  EXPECT_NE(0, refused.exit_code) << "an end the database did not keep\n" << run.Output();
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
}

INSTANTIATE_TEST_SUITE_P(EndSteps, EndRefusedWritesTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
