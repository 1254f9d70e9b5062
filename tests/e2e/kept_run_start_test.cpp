// Starts of the real program that meet a run the database has not ended,
// judged by the sqlcipher shell, the Results folder and what the program
// wrote on standard error. A start given a project (-p) that finds a run
// kept for the next start (by a "-p" run, or by one begun from the window,
// whose end would show the window) ends that run, writing its report, and
// then runs its own project: it ends by itself, never waiting on a window.
// A start whose database refuses one read says so as a read error, never
// as damage to reinstall over, and ends by itself even at the machine's
// boot, where nobody may answer a box; the next start ends the run.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/machine_load.h"
#include "whole_run.h"

namespace e2e {
namespace {

std::string Program() { return testing_support::BinDir() + "/Vantrel25"; }
std::string FailingWritesShim() { return testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so"; }
std::string FileFaultShim() { return testing_support::TestsDir() + "/libvantrel_file_fault_shim.so"; }

// The program's standard error from `from` (a length of it read before) on.
std::string ErrorsSince(WholeRun& run, size_t from) {
  const std::string errors = testing_support::ReadTextFile(run.installation().dir() + "/program.err");
  return from < errors.size() ? errors.substr(from) : std::string();
}
size_t ErrorsSoFar(WholeRun& run) { return ErrorsSince(run, 0).size(); }

// Waits for the program to end by itself within `seconds` (stretched with
// the machine's load); one still running then is killed, and false.
bool EndsByItself(WholeRun& run, pid_t pid, int seconds, Ending* ending) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(testing_support::LoadScaledSeconds(seconds));
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFSIGNALED(status)) ending->signal = WTERMSIG(status);
      if (WIFEXITED(status)) ending->exit_code = WEXITSTATUS(status);
      return true;
    }
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      run.Kill(pid);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The project's reports in the results folder.
std::vector<std::string> DemoReports() {
  std::vector<std::string> names;
  for (const std::string& name : Names(ResultsFolder())) {
    if (name.rfind("Demo", 0) == 0) names.push_back(name);
  }
  return names;
}

// A "-p" run of Demo up to the plan's reboot: the run waits for the boot.
void RunDemoToItsReboot(WholeRun& run) {
  const Ending first = run.Wait(run.StartCommand({Program(), "-p", "Demo"}, {}));
  ASSERT_EQ(0, first.exit_code) << run.Output();
  ASSERT_EQ("resume", run.State("status")) << run.Output();
}

// The one recorded report of project 1, with error 0 and the run cleared.
void ExpectDemoEndedOnce(WholeRun& run) {
  EXPECT_EQ(std::vector<std::string>({"Demo.pdf"}), DemoReports()) << run.Output();
  EXPECT_EQ(std::vector<std::string>({ResultsFolder() + "/Demo.pdf"}),
            run.Lines("SELECT value FROM settings WHERE project_id = 1 AND name = 'report_path';"));
  EXPECT_EQ(std::vector<std::string>({"0"}), run.Lines("SELECT error_number FROM project WHERE id = 1;"));
}

struct KeptBy {
  const char* name;
  bool from_the_window;  // the kept run's end would show the window
};

const KeptBy kKeptBy[] = {
    {"AProjectGivenRun", false},
    {"ARunBegunFromTheWindow", true},
};

class GivenProjectOverAKeptRunTest : public ::testing::TestWithParam<KeptBy> {};

TEST_P(GivenProjectOverAKeptRunTest, EndsTheKeptRunThenRunsItsProjectWithoutWaiting) {
  WholeRun run;
  RunDemoToItsReboot(run);
  // The boot's start cannot store the end: the database takes no write
  // from the results XML on. The run is kept for the next start.
  const Ending kept = run.Wait(run.StartCommand(
      {Program()}, {"LD_PRELOAD=" + FailingWritesShim(), "VANTREL_FAIL_DATABASE=" + run.installation().database_path(),
                    "VANTREL_FAIL_WRITES_FROM_FILE=/vantrel-results-"}));
  ASSERT_NE(0, kept.exit_code) << run.Output();
  ASSERT_NE("newrun", run.State("status")) << run.Output();
  ASSERT_EQ(std::vector<std::string>(), DemoReports());
  if (GetParam().from_the_window) {
    run.Query("UPDATE settings SET value = '0' WHERE project_id = 1 AND name = 'exit_application';");
  }

  const size_t before = ErrorsSoFar(run);
  Ending ending;
  ASSERT_TRUE(EndsByItself(run, run.StartCommand({Program(), "-p", "New", "-i", "1"}, {}), 600, &ending))
      << "the start given a project waits\n"
      << run.Output();
  const std::string errors = ErrorsSince(run, before);
  EXPECT_EQ(0, ending.signal) << errors;
  // The new project's run goes to its reboot, as the first one did.
  EXPECT_EQ(0, ending.exit_code) << errors;
  EXPECT_NE(std::string::npos, errors.find("holds a run that has not ended (project 1)")) << errors;
  EXPECT_NE(std::string::npos, errors.find("(project 1) has ended without an error")) << errors;
  ExpectDemoEndedOnce(run);
  EXPECT_EQ(std::vector<std::string>({"1|Demo", "2|New"}), run.Lines("SELECT id, name FROM project ORDER BY id;"));
  EXPECT_EQ("2", run.State("project_id"));
  EXPECT_EQ("resume", run.State("status"));
}

INSTANTIATE_TEST_SUITE_P(KeptRuns, GivenProjectOverAKeptRunTest, ::testing::ValuesIn(kKeptBy),
                         [](const ::testing::TestParamInfo<KeptBy>& info) { return std::string(info.param.name); });

// The restart value is in the machine's dump while the run waits for a boot.
bool HasRestartValue(const WholeRun& run) { return run.MachineDump().find("StartVantrel") != std::string::npos; }

// What keeps a run for the next start at the boot's start (the resumed one):
// every read of the run's end note refused from its third on (the start's
// one reading of it at the pick-up reads it whole, the end's cannot), or
// every write of the database refused from the pick-up's first on. The run
// is kept, the machine put back, and its restart value stays: the next boot
// is the start that ends it, as its plan did, once the disk answers again.
struct KeptAtTheBoot {
  const char* name;
  bool note;           // else the database's writes
  const char* status;  // the run state the kept run waits in
  const char* said;    // on standard error: what kept the run
};

const KeptAtTheBoot kKeptAtTheBoot[] = {
    {"TheNoteUnreadableAtTheEnd", true, "completed",
     "The note of the run's end beside the database could not be read (the disk could not be read)"},
    {"WritesRefusedForGoodFromThePickUp", false, "resume", "is kept for the next start (error 2000: "},
};

class KeptAtTheBootTest : public ::testing::TestWithParam<KeptAtTheBoot> {};

TEST_P(KeptAtTheBootTest, TheNextBootEndsTheRunAsItsPlanDid) {
  const KeptAtTheBoot& c = GetParam();
  WholeRun run;
  const Before before = Look(run);
  RunDemoToItsReboot(run);
  ASSERT_TRUE(HasRestartValue(run));
  const std::vector<std::string> fault =
      c.note ? std::vector<std::string>{"LD_PRELOAD=" + FileFaultShim(), "VANTREL_FAULT_PATH=/Config/run_end_not_stored",
                                        "VANTREL_FAULT_CALL=read", "VANTREL_FAULT_AT=3", "VANTREL_FAULT_ONWARD=1",
                                        "VANTREL_FAULT_ERRNO=EIO"}
             : std::vector<std::string>{"LD_PRELOAD=" + FailingWritesShim(),
                                        "VANTREL_FAIL_DATABASE=" + run.installation().database_path(),
                                        "VANTREL_FAIL_WRITES_FROM_SQL=SET value = 'unknown' WHERE key = 'status'"};
  const size_t errors_before = ErrorsSoFar(run);
  Ending kept;
  ASSERT_TRUE(EndsByItself(run, run.StartCommand({Program()}, fault), 600, &kept)) << run.Output();
  const std::string errors = ErrorsSince(run, errors_before);
  EXPECT_EQ(0, kept.signal) << errors;
  EXPECT_NE(0, kept.exit_code) << errors;
  EXPECT_NE(std::string::npos, errors.find(c.said)) << errors;
  ASSERT_EQ(c.status, run.State("status")) << run.Output();
  EXPECT_EQ(std::vector<std::string>(), DemoReports());
  EXPECT_EQ(std::string::npos, run.Query("SELECT error_number FROM project WHERE id = 1;").find("2018"));
  EXPECT_TRUE(HasRestartValue(run)) << "the kept run lost its restart value: no boot would end it";

  // The disk answers again: the machine's boot ends the run.
  const testing_support::ProcessResult boot = run.Boot();
  EXPECT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  EXPECT_EQ(std::vector<std::string>({"0|1|1"}),
            run.Lines("SELECT error_number, valid, end_time IS NOT NULL FROM project WHERE id = 1;"))
      << run.Output();
  ExpectDemoEndedOnce(run);
  EXPECT_FALSE(HasRestartValue(run));
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

INSTANTIATE_TEST_SUITE_P(KeptRuns, KeptAtTheBootTest, ::testing::ValuesIn(kKeptAtTheBoot),
                         [](const ::testing::TestParamInfo<KeptAtTheBoot>& info) {
                           return std::string(info.param.name);
                         });

// Where the boot's start finds its database refusing one read (the file
// itself whole), from the start's first read on.
struct RefusedRead {
  const char* name;
  const char* at;    // the database's read that fails, from 1
  const char* said;  // what the start says of it, on standard error
};

const RefusedRead kRefusedReads[] = {
    {"TheFirstRead", "1", "Vantrel25.db (10): the disk could not be read"},
    {"AReadOfTheOpen", "3", "Vantrel25.db (10): the disk could not be read"},
    // The check names the page it could not get.
    {"AReadOfTheCheck", "40", "error code=266): the disk could not be read"},
};

class StartReadRefusedOnceTest : public ::testing::TestWithParam<RefusedRead> {};

TEST_P(StartReadRefusedOnceTest, SaysTheDiskCouldNotBeReadAndTheNextStartEndsTheRun) {
  WholeRun run;
  RunDemoToItsReboot(run);
  const size_t before = ErrorsSoFar(run);
  Ending refused;
  ASSERT_TRUE(EndsByItself(run,
                           run.StartCommand({Program()}, {"LD_PRELOAD=" + FileFaultShim(),
                                                          "VANTREL_FAULT_PATH=" + run.installation().database_path(),
                                                          "VANTREL_FAULT_CALL=read", "VANTREL_FAULT_ERRNO=EIO",
                                                          std::string("VANTREL_FAULT_AT=") + GetParam().at}),
                           120, &refused))
      << "the start waits on a box at the machine's boot\n"
      << run.Output();
  const std::string errors = ErrorsSince(run, before);
  EXPECT_EQ(0, refused.signal) << errors;
  EXPECT_EQ(1, refused.exit_code) << errors;
  EXPECT_NE(std::string::npos, errors.find(GetParam().said)) << errors;
  EXPECT_EQ(std::string::npos, errors.find("reinstall")) << errors;
  EXPECT_EQ(std::string::npos, errors.find("damaged")) << errors;
  EXPECT_EQ("resume", run.State("status"));
  EXPECT_EQ(std::vector<std::string>(), DemoReports());

  // Reads good again: the next start ends the run.
  const Ending next = run.Wait(run.StartCommand({Program()}, {}));
  EXPECT_EQ(0, next.exit_code) << run.Output();
  EXPECT_EQ("newrun", run.State("status"));
  ExpectDemoEndedOnce(run);
}

INSTANTIATE_TEST_SUITE_P(StartReads, StartReadRefusedOnceTest, ::testing::ValuesIn(kRefusedReads),
                         [](const ::testing::TestParamInfo<RefusedRead>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
