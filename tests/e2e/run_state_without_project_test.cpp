// A run state that names a project the database does not hold (an edited
// or damaged database: status "completed", project 999), found by the
// program started as the machine's boot starts it (its path alone) and by
// the run tool: no success, a failing exit status, nothing written for
// the project, the run kept and the machine and the workload files as
// they were. Judged by the exit status, the sqlcipher shell and the
// machine's dump.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whole_run.h"

namespace e2e {
namespace {

constexpr const char* kNoProject = "project (999) could not be read";

TEST(RunStateWithoutProjectTest, AStartEndsItWithAFailureAndWaitsForNobody) {
  struct Case {
    const char* name;
    bool the_program;  // else the run tool
    int exit_code;
  } cases[] = {{"the program", true, 2}, {"the run tool", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WholeRun run;
    const Before before = Look(run);
    run.Query("UPDATE state SET value = '999' WHERE key = 'project_id';"
              "UPDATE state SET value = 'completed' WHERE key = 'status';");
    const std::string projects = run.Query("SELECT count(*) FROM project;");
    const pid_t pid = c.the_program ? run.StartCommand({testing_support::BinDir() + "/Vantrel25"}, {})
                                    : run.Start(false);
    ASSERT_GT(pid, 0);
    const Ending ending = run.Wait(pid);
    EXPECT_EQ(0, ending.signal) << run.Output();
    EXPECT_EQ(c.exit_code, ending.exit_code) << run.Output();
    // Said in the run log, where the program writes its failures.
    EXPECT_EQ(std::vector<std::string>({"1"}),
              run.Lines(std::string("SELECT count(*) > 0 FROM log WHERE message LIKE '%") + kNoProject + "%';"))
        << run.Output();
    EXPECT_EQ("completed", run.State("status"));
    EXPECT_EQ("999", run.State("project_id"));
    EXPECT_EQ(projects, run.Query("SELECT count(*) FROM project;"));
    ExpectAsBefore(run, before);
    EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
  }
}

}  // namespace
}  // namespace e2e
