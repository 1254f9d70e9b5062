// The resumed start's report whose placing the database refuses once (the
// note made before the report takes its name): no report is written and
// the finished run ends with an error that names it; the project, validated
// before its report was tried, does not count as valid beside that error.
// Judged by the sqlcipher shell and the Results folder.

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

class ReportPlacingRefusedTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(ReportPlacingRefusedTest, TheErrorIsNeverValid) {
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
  EXPECT_EQ(std::vector<std::string>({"1|0|The report could not be noted in the database: no report was written"}),
            run.Lines("SELECT error_number <> 0, valid, error_message FROM project WHERE id = 1;"))
      << run.Output();
  for (const std::string& name : Names(ResultsFolder())) EXPECT_EQ(std::string::npos, name.find(".pdf")) << name;
}

INSTANTIATE_TEST_SUITE_P(ReportPlacing, ReportPlacingRefusedTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
