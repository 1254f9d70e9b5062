// A run state that names no project the database holds (an edited or
// damaged database: status "completed" with project 999, or with no
// project id at all, as a clearing cut short between its statements left
// it before the clearing became one transaction), found by the program
// started as the machine's boot starts it (its path alone) and by the run
// tool: no success, a failing exit status, said on standard error and in
// the run log, nothing written for a project, the run ended once (the run
// state "newrun"), the machine and the workload files as they were; and
// then a new run completes. Judged by the exit status, the sqlcipher shell
// and the machine's dump.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whole_run.h"

namespace e2e {
namespace {

TEST(RunStateWithoutProjectTest, AStartEndsItOnceWithAFailureAndANewRunCompletes) {
  struct Case {
    const char* name;
    bool the_program;  // else the run tool
    const char* project_id;
    int exit_code;
    const char* said;
  } cases[] = {
      {"the program, no such project", true, "'999'", 2, "project (999) is not in the database"},
      {"the run tool, no such project", false, "'999'", 1, "project (999) is not in the database"},
      {"the program, no project id", true, "NULL", 2, "project (-1) is not in the database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WholeRun run;
    const Before before = Look(run);
    run.Query(std::string("UPDATE state SET value = ") + c.project_id +
              " WHERE key = 'project_id';"
              "UPDATE state SET value = 'completed' WHERE key = 'status';");
    const std::string projects = run.Query("SELECT count(*) FROM project;");
    const pid_t pid = c.the_program ? run.StartCommand({testing_support::BinDir() + "/Vantrel25"}, {})
                                    : run.Start(false);
    ASSERT_GT(pid, 0);
    const Ending ending = run.Wait(pid);
    EXPECT_EQ(0, ending.signal) << run.Output();
    EXPECT_EQ(c.exit_code, ending.exit_code) << run.Output();
    EXPECT_NE(std::string::npos, run.Output().find(c.said)) << run.Output();
    // Said in the run log, where the program writes its failures.
    EXPECT_EQ(std::vector<std::string>({"1"}),
              run.Lines(std::string("SELECT count(*) > 0 FROM log WHERE message LIKE '%") + c.said + "%';"))
        << run.Output();
    EXPECT_EQ("newrun", run.State("status"));
    EXPECT_EQ(projects, run.Query("SELECT count(*) FROM project;"));
    ExpectAsBefore(run, before);
    EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());

    // Once: a new run then starts and completes.
    run.RunToEnd();
    EXPECT_EQ("newrun", run.State("status"));
    EXPECT_EQ(std::vector<std::string>({"0"}),
              run.Lines("SELECT error_number FROM project WHERE id = (SELECT max(id) FROM project);"))
        << run.Output();
    ExpectAsBefore(run, before);
  }
}

}  // namespace
}  // namespace e2e
