// Writes the database refuses once (EIO, and ENOSPC: a full disk) where a
// run's truth hangs on them. A start given a project whose own settings (the
// meter found, the command line, that the run's end ends the program) are
// refused runs nothing: a run made all the same would go without them, and
// its end, finished by the machine's boot, would wait at its window. A
// resumed start whose report's placing (the note made before the report
// takes its name) is refused writes no report and ends the finished run
// with an error that names it; the project, validated before its report was
// tried, does not count as valid beside that error. Judged by the sqlcipher
// shell, the machine's dump, the Results folder, standard error and /proc.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whole_run.h"

namespace e2e {
namespace {

struct Refusal {
  const char* name;
  const char* errno_name;
};

const Refusal kRefusals[] = {
    {"AWriteRefusedOnce", "EIO"},
    {"AFullDiskOnce", "ENOSPC"},
};

std::string RefusalName(const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; }

class StartSettingsRefusedTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(StartSettingsRefusedTest, NothingRuns) {
  WholeRun run;
  const Before before = Look(run);
  // The write after the command line's is refused: the one that says the
  // run's end ends the program.
  const Ending refused = run.Wait(run.StartCommand(
      {testing_support::BinDir() + "/Vantrel25", "-p", "Given", "-i", "1"},
      {"LD_PRELOAD=" + testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so",
       "VANTREL_FAIL_DATABASE=" + run.installation().database_path(),
       "VANTREL_FAIL_WRITES_FROM_SQL=WHERE project_id IS NULL AND name = 'command_line'", "VANTREL_FAIL_ONCE=1",
       std::string("VANTREL_FAIL_ERRNO=") + GetParam().errno_name}));
  EXPECT_EQ(0, refused.signal) << run.Output();
  EXPECT_EQ(1, refused.exit_code) << run.Output();
  const std::string errors = testing_support::ReadTextFile(run.installation().dir() + "/program.err");
  EXPECT_NE(std::string::npos, errors.find("The start's settings could not be stored in the database (")) << errors;
  EXPECT_EQ(std::vector<std::string>({"0"}), run.Lines("SELECT count(*) FROM project;"));
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(0, run.PowerRequests("reboot"));
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

class ReportPlacingRefusedTest : public ::testing::TestWithParam<Refusal> {};

// The report's placing refused once is tried again: the run ends whole.
TEST_P(ReportPlacingRefusedTest, TheRunEndsWholeWithItsReport) {
  WholeRun run;
  const std::string program = testing_support::BinDir() + "/Vantrel25";
  const Ending first = run.Wait(run.StartCommand({program, "-p", "Demo"}, {}));
  ASSERT_EQ(0, first.exit_code) << run.Output();
  ASSERT_EQ("resume", run.State("status")) << run.Output();
  run.Wait(run.StartCommand(
      {program}, {"LD_PRELOAD=" + testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so",
                  "VANTREL_FAIL_DATABASE=" + run.installation().database_path(),
                  "VANTREL_FAIL_WRITES_FROM_SQL=DELETE FROM settings WHERE project_id = 1 AND name = 'report_placing'",
                  "VANTREL_FAIL_ONCE=1", std::string("VANTREL_FAIL_ERRNO=") + GetParam().errno_name}));
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  EXPECT_EQ(std::vector<std::string>({"0|1|1"}),
            run.Lines("SELECT error_number, valid, (SELECT count(*) FROM settings WHERE project_id = 1 AND name = "
                      "'report_path') FROM project WHERE id = 1;"))
      << run.Output();
  EXPECT_EQ(std::vector<std::string>({"Demo.pdf"}), Names(ResultsFolder()));
}

INSTANTIATE_TEST_SUITE_P(StartSettings, StartSettingsRefusedTest, ::testing::ValuesIn(kRefusals), RefusalName);
INSTANTIATE_TEST_SUITE_P(ReportPlacing, ReportPlacingRefusedTest, ::testing::ValuesIn(kRefusals), RefusalName);

}  // namespace
}  // namespace e2e
