// A run's report is whole or absent, never broken. The calls on the
// report's file fail inside the run's program (a preloaded shim: a write,
// a disk that fills, the sync, the close, the move into place, the sync of
// the folder), or the program is killed while it writes the report, or
// the moment the report has its name (the next start keeps that report,
// once, and never another file that has the name); qpdf checks whatever
// has a report's name, the sqlcipher shell the project's recorded outcome,
// and the program's exit says how it ended.

#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/machine_dump.h"
#include "whole_run.h"

namespace e2e {
namespace {

std::string FaultShim() { return testing_support::TestsDir() + "/libvantrel_file_fault_shim.so"; }

// The temporary folder's chart pictures and picture folders.
std::vector<std::string> ChartLeftovers() {
  std::vector<std::string> leftovers;
  for (const std::string& name : Names(std::getenv("TMPDIR"))) {
    if (name.rfind("vantrel-chart", 0) == 0) leftovers.push_back(name);
  }
  return leftovers;
}

// The run's first part, up to its reboot: the next start writes the report.
void RunToTheReboot(WholeRun& run) {
  const Ending first = run.Wait(run.Start(true));
  ASSERT_EQ(0, first.signal) << run.Output();
  ASSERT_EQ("resume", run.State("status")) << run.Output();
}

std::vector<std::string> Fault(const char* path, const char* call, int at, const char* error, bool onward = false,
                               int chunk = 0) {
  return {"LD_PRELOAD=" + FaultShim(),
          std::string("VANTREL_FAULT_PATH=") + path,
          std::string("VANTREL_FAULT_CALL=") + call,
          "VANTREL_FAULT_AT=" + std::to_string(at),
          std::string("VANTREL_FAULT_ERRNO=") + error,
          std::string("VANTREL_FAULT_ONWARD=") + (onward ? "1" : "0"),
          "VANTREL_FAULT_CHUNK=" + std::to_string(chunk)};
}

struct FailingCall {
  const char* name;
  std::vector<std::string> fault;
};

// "/Results/.vantrel-aside-" names only the file the report is written into
// before it moves; "/Results/Demo.pdf" also the report once moved, and
// "/Results" the folder too (its second sync is the folder's). Each call
// fails from that one on, as on a disk that stays broken.
const FailingCall kFailingCalls[] = {
    {"AWrite", Fault("/Results/.vantrel-aside-", "write", 1, "EIO", true)},
    {"TheDiskFillsFromTheFifthWrite", Fault("/Results/.vantrel-aside-", "write", 5, "ENOSPC", true, 4096)},
    {"TheSync", Fault("/Results/.vantrel-aside-", "fsync", 1, "EIO", true)},
    {"TheMove", Fault("/Results/.vantrel-aside-", "move", 1, "EIO", true)},
    {"TheClose", Fault("/Results/Demo.pdf", "close", 1, "EIO", true)},
    {"TheFolderSync", Fault("/Results", "fsync", 2, "EIO", true)},
};

// The same calls refused once: a disk error that passes.
const FailingCall kPassingFailures[] = {
    {"AWrite", Fault("/Results/.vantrel-aside-", "write", 1, "EIO")},
    {"AFullDiskOnce", Fault("/Results/.vantrel-aside-", "write", 5, "ENOSPC", false, 4096)},
    {"TheSync", Fault("/Results/.vantrel-aside-", "fsync", 1, "EIO")},
    {"TheMove", Fault("/Results/.vantrel-aside-", "move", 1, "EIO")},
    {"TheOpen", Fault("/Results/.vantrel-aside-", "open", 1, "EIO")},
};

class ReportWriteFailureTest : public ::testing::TestWithParam<FailingCall> {};

TEST_P(ReportWriteFailureTest, NoReportIsKeptAndTheFailureIsRecorded) {
  WholeRun run;
  RunToTheReboot(run);
  const Ending ending = run.Wait(run.Start(false, GetParam().fault));
  EXPECT_EQ(0, ending.signal) << run.Output();
  EXPECT_NE(0, ending.exit_code) << run.Output();
  // Absent: no report, broken or whole, and nothing left beside it.
  EXPECT_EQ(std::vector<std::string>(), Names(ResultsFolder()));
  EXPECT_EQ(std::vector<std::string>({"2000|Failed to save the report " + ResultsFolder() +
                                      "/Demo.pdf (disk full or not writable?)"}),
            run.Lines("SELECT error_number, error_message FROM project WHERE id = 1;"))
      << run.Output();
  EXPECT_EQ(std::vector<std::string>(),
            run.Lines("SELECT value FROM settings WHERE project_id = 1 AND name = 'report_path';"));
  EXPECT_EQ(std::vector<std::string>(), ChartLeftovers());
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, ReportWriteFailureTest, ::testing::ValuesIn(kFailingCalls),
                         [](const ::testing::TestParamInfo<FailingCall>& info) { return std::string(info.param.name); });

void ExpectTheRecordedReport(WholeRun& run, const std::string& name);

class ReportWriteRefusedOnceTest : public ::testing::TestWithParam<FailingCall> {};

// A call of the report's writing refused once costs nothing: the report is
// written again and the run ends whole.
TEST_P(ReportWriteRefusedOnceTest, TheReportIsWrittenAgain) {
  WholeRun run;
  RunToTheReboot(run);
  const Ending ending = run.Wait(run.Start(false, GetParam().fault));
  EXPECT_EQ(0, ending.signal) << run.Output();
  EXPECT_EQ(0, ending.exit_code) << run.Output();
  EXPECT_EQ(std::vector<std::string>({"Demo.pdf"}), Names(ResultsFolder()));
  ExpectTheRecordedReport(run, "Demo.pdf");
}

INSTANTIATE_TEST_SUITE_P(PassingFailures, ReportWriteRefusedOnceTest, ::testing::ValuesIn(kPassingFailures),
                         [](const ::testing::TestParamInfo<FailingCall>& info) { return std::string(info.param.name); });

// The report, the project's outcome and its recorded path, as qpdf and the
// sqlcipher shell see them: `name` in the results folder is the one whole
// report, recorded with error 0, and the run is over.
void ExpectTheRecordedReport(WholeRun& run, const std::string& name) {
  const std::string report = ResultsFolder() + "/" + name;
  const testing_support::ProcessResult check = testing_support::RunProcess({"qpdf", "--check", report});
  EXPECT_EQ(0, check.exit_code) << check.output << check.errors;
  const testing_support::ProcessResult attachment = testing_support::RunProcess({"qpdf", "--list-attachments", report});
  EXPECT_NE(std::string::npos, attachment.output.find("results.xml")) << attachment.output << attachment.errors;
  EXPECT_EQ(std::vector<std::string>({"0|" + report}),
            run.Lines("SELECT p.error_number, s.value FROM project p JOIN settings s ON s.project_id = p.id "
                      "WHERE p.id = 1 AND s.name = 'report_path';"))
      << run.Output();
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(std::vector<std::string>(), ChartLeftovers());
}

// Killed while the report is written: what the process left has no
// report's name, and the next start writes the report whole.
const FailingCall kKills[] = {
    {"WhileWriting", Fault("/Results/.vantrel-aside-", "write", 1, "KILL")},
    {"OnTheMove", Fault("/Results/.vantrel-aside-", "move", 1, "KILL")},
};

class ReportKillTest : public ::testing::TestWithParam<FailingCall> {};

// The user's own files beside the report, named like what a killed writer
// may leave ("Demo.pdf." and six characters, the program's own hidden
// shape without its mark): no run and no sweep touches them.
const char* const kUsersFiles[] = {"Demo.pdf.backup", "Demo.pdf.signed", "Demo.pdf.v2-old", "Demo.pdf.abc123",
                                   ".vantrel-aside-abc123"};

TEST_P(ReportKillTest, TheNextStartWritesTheWholeReport) {
  WholeRun run;
  ASSERT_TRUE(platform::MakeDirectories(ResultsFolder()).ok());
  for (const char* name : kUsersFiles) {
    testing_support::WriteTextFile(ResultsFolder() + "/" + name, std::string("the user's ") + name + '\n');
  }
  const std::string users_files = testing_support::DumpFolder(ResultsFolder());
  RunToTheReboot(run);
  const Ending killed = run.Wait(run.Start(false, GetParam().fault));
  ASSERT_EQ(SIGKILL, killed.signal) << run.Output();
  for (const std::string& name : Names(ResultsFolder())) {
    EXPECT_NE("Demo.pdf", name) << "a report's name on what a killed process left";
  }
  EXPECT_EQ(std::size(kUsersFiles) + 1, Names(ResultsFolder()).size()) << "the killed process left its file";
  EXPECT_FALSE(ChartLeftovers().empty()) << "the killed process had its pictures out";

  const Ending next = run.Wait(run.Start(false));
  EXPECT_EQ(0, next.exit_code) << run.Output();
  // The killed writer's file went; every one of the user's is as it was
  // (the folder's dump, each file's digest, without the report's line).
  std::string after = testing_support::DumpFolder(ResultsFolder());
  const size_t report_line = after.find("Demo.pdf ");
  ASSERT_NE(std::string::npos, report_line) << after;
  after.erase(report_line, after.find('\n', report_line) + 1 - report_line);
  EXPECT_EQ(users_files, after);
  ExpectTheRecordedReport(run, "Demo.pdf");
}

INSTANTIATE_TEST_SUITE_P(Kills, ReportKillTest, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<FailingCall>& info) { return std::string(info.param.name); });

// The program killed the moment the report has its name, before its path
// is recorded.
std::vector<std::string> KillAtTheName() { return Fault("/Results/.vantrel-aside-", "moved", 1, "KILL"); }

// The starts killed before the one that finds the report in place; that
// one is armed to die at the name too, so that writing another report
// would kill it.
struct KillsAtTheName {
  const char* name;
  std::vector<std::vector<std::string>> killed_starts;
};

const KillsAtTheName kKillsAtTheName[] = {
    {"AtTheNameTwice", {KillAtTheName()}},
    {"OnTheMoveThenAtTheName", {Fault("/Results/.vantrel-aside-", "move", 1, "KILL"), KillAtTheName()}},
};

class ReportAtItsNameTest : public ::testing::TestWithParam<KillsAtTheName> {};

TEST_P(ReportAtItsNameTest, TheNextStartKeepsThatReportOnce) {
  WholeRun run;
  RunToTheReboot(run);
  for (const std::vector<std::string>& fault : GetParam().killed_starts) {
    const Ending killed = run.Wait(run.Start(false, fault));
    ASSERT_EQ(SIGKILL, killed.signal) << run.Output();
    EXPECT_EQ("completed", run.State("status"));
  }
  EXPECT_EQ(std::vector<std::string>(),
            run.Lines("SELECT value FROM settings WHERE project_id = 1 AND name = 'report_path';"));

  const Ending next = run.Wait(run.Start(false, KillAtTheName()));
  EXPECT_EQ(0, next.signal) << run.Output();
  EXPECT_EQ(0, next.exit_code) << run.Output();
  EXPECT_EQ(std::vector<std::string>({"Demo.pdf"}), Names(ResultsFolder()));
  ExpectTheRecordedReport(run, "Demo.pdf");
}

INSTANTIATE_TEST_SUITE_P(Kills, ReportAtItsNameTest, ::testing::ValuesIn(kKillsAtTheName),
                         [](const ::testing::TestParamInfo<KillsAtTheName>& info) {
                           return std::string(info.param.name);
                         });

// What has the report's name once the killed program is gone is not that
// report: the next start never takes it, leaves it as it is and writes the
// report under the next free name.
struct NotTheReport {
  const char* name;
  void (*replace)(const std::string& report);
};

void CutShort(const std::string& report) {
  const std::string bytes = testing_support::ReadTextFile(report);
  testing_support::WriteTextFile(report, bytes.substr(0, bytes.size() / 2));
}

void TheUsersOwn(const std::string& report) {
  ASSERT_EQ(0, ::unlink(report.c_str()));
  testing_support::WriteTextFile(report, "the user's own Demo.pdf\n");
}

void ALinkToIt(const std::string& report) {
  const std::string moved = ResultsFolder() + "/moved.pdf";
  ASSERT_EQ(0, ::rename(report.c_str(), moved.c_str()));
  ASSERT_EQ(0, ::symlink(moved.c_str(), report.c_str()));
}

const NotTheReport kNotTheReport[] = {
    {"CutShort", CutShort},
    {"TheUsersOwn", TheUsersOwn},
    {"ALinkToIt", ALinkToIt},
};

class ReportNameTakenTest : public ::testing::TestWithParam<NotTheReport> {};

TEST_P(ReportNameTakenTest, TheNextStartWritesItsOwnReport) {
  WholeRun run;
  RunToTheReboot(run);
  const Ending killed = run.Wait(run.Start(false, KillAtTheName()));
  ASSERT_EQ(SIGKILL, killed.signal) << run.Output();
  GetParam().replace(ResultsFolder() + "/Demo.pdf");
  const std::string found = testing_support::DumpFolder(ResultsFolder());

  const Ending next = run.Wait(run.Start(false));
  EXPECT_EQ(0, next.signal) << run.Output();
  EXPECT_EQ(0, next.exit_code) << run.Output();
  // What was there is as it was, and the report has a name of its own.
  std::string after = testing_support::DumpFolder(ResultsFolder());
  const size_t report_line = after.find("Demo_01.pdf ");
  ASSERT_NE(std::string::npos, report_line) << after;
  after.erase(report_line, after.find('\n', report_line) + 1 - report_line);
  EXPECT_EQ(found, after);
  ExpectTheRecordedReport(run, "Demo_01.pdf");
}

INSTANTIATE_TEST_SUITE_P(Replaced, ReportNameTakenTest, ::testing::ValuesIn(kNotTheReport),
                         [](const ::testing::TestParamInfo<NotTheReport>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
