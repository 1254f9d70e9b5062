// A start given a project whose own settings (the meter found, the command
// line, that the run's end ends the program) the database refuses once: the
// start runs nothing. A run made all the same would go without them, and
// its end, finished by the machine's boot, would wait at its window.
// Judged by the sqlcipher shell, the machine's dump, standard error and
// /proc.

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

INSTANTIATE_TEST_SUITE_P(StartSettings, StartSettingsRefusedTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
