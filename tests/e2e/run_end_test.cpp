// What a run's end writes is whole, or the run has failed: never error 0
// without a whole report. The program's start after the plan's reboot ends
// the run; here that start is killed right after it stored "completed", or
// its database journal fills, or its temporary folder is nearly full, or
// writing the report kills it every time, through preloaded shims. The
// outcome is judged by the sqlcipher shell, vantrel-inspect, qpdf and the
// results folder, after the next starts have done what they can. And a
// machine whose folder is full at the reboot row fails the run there: the
// run takes its error path and the machine, as its dump shows, is as before.

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "whole_run.h"

namespace e2e {
namespace {

constexpr int kExitRunFailed = 2;  // the program's status for a run that ended with an error

std::string Program() { return testing_support::BinDir() + "/Vantrel25"; }

// The names in the results folder that are the project's report or a part
// of one (the error export of a failed run has a folder of its own there).
std::vector<std::string> ReportNames() {
  std::vector<std::string> names;
  for (const std::string& name : Names(ResultsFolder())) {
    if (name.rfind("Demo", 0) == 0 || name.rfind(".vantrel-aside-", 0) == 0) names.push_back(name);
  }
  return names;
}

// The value vantrel-inspect prints on the row `key` of the latest project
// ("(none)" for none).
std::string Inspected(const std::string& key) {
  const testing_support::ProcessResult inspect = testing_support::RunProcess({testing_support::BinDir() + "/vantrel-inspect"});
  EXPECT_EQ(0, inspect.exit_code) << inspect.errors;
  std::istringstream lines(inspect.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, key.size() + 3, "  " + key + " ") != 0) continue;
    const size_t value = line.find_first_not_of(' ', key.size() + 2);
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return "(missing)";
}

Ending StartAndWait(WholeRun& run, const std::vector<std::string>& args, const std::vector<std::string>& extra) {
  std::vector<std::string> command = {Program()};
  command.insert(command.end(), args.begin(), args.end());
  return run.Wait(run.StartCommand(command, extra));
}

// A "-p" run up to its reboot: the start after it ends the run.
void RunToTheReboot(WholeRun& run) {
  const Ending first = StartAndWait(run, {"-p", "Demo"}, {});
  ASSERT_EQ(0, first.signal) << run.Output();
  ASSERT_EQ(0, first.exit_code) << run.Output();
  ASSERT_EQ("resume", run.State("status")) << run.Output();
}

// The run ended with its whole report, kept with the project, and the
// outcome `error` (0 for none).
void ExpectAWholeReport(WholeRun& run, int error) {
  const std::string report = ResultsFolder() + "/Demo.pdf";
  EXPECT_EQ(std::vector<std::string>({"Demo.pdf"}), ReportNames());
  const testing_support::ProcessResult check = testing_support::RunProcess({"qpdf", "--check", report});
  EXPECT_EQ(0, check.exit_code) << check.output << check.errors;
  const testing_support::ProcessResult attachments = testing_support::RunProcess({"qpdf", "--list-attachments", report});
  EXPECT_NE(std::string::npos, attachments.output.find("results.xml")) << attachments.output << attachments.errors;
  EXPECT_EQ(report, Inspected("report"));
  EXPECT_NE("--", Inspected("overall performance"));
  EXPECT_EQ(std::to_string(error), Inspected("error").substr(0, Inspected("error").find(' ')));
  EXPECT_EQ(std::vector<std::string>({error == 0 ? "1" : "0"}), run.Lines("SELECT valid FROM project WHERE id = 1;"))
      << run.Output();
  EXPECT_EQ("newrun", run.State("status"));
}

// The run failed with error 2000 and a text that begins with `text`, and
// no report is kept, nor anything of one (the failed run's error export
// has its own folder there).
void ExpectAFailedReport(WholeRun& run, const std::string& text) {
  EXPECT_EQ(std::vector<std::string>(), ReportNames());
  const std::vector<std::string> error = run.Lines("SELECT error_number, error_message FROM project WHERE id = 1;");
  ASSERT_EQ(1u, error.size()) << run.Output();
  EXPECT_EQ("2000|" + text, error[0].substr(0, 5 + text.size())) << run.Output();
  EXPECT_EQ("(none)", Inspected("report"));
  EXPECT_EQ("2000", Inspected("error").substr(0, 4));
  EXPECT_EQ("newrun", run.State("status"));
}

std::string FailingWritesShim() { return testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so"; }
std::string FaultShim() { return testing_support::TestsDir() + "/libvantrel_file_fault_shim.so"; }

// Where the start that ends the run is disturbed, and how it ends.
struct Disturbance {
  const char* name;
  std::vector<std::string> (*environment)(WholeRun& run);
  bool stops;  // it stops itself and is killed there
  int outcome;  // the project's error once the next start has ended the run
};

std::vector<std::string> StopAfterCompleted(WholeRun&) {
  return {"LD_PRELOAD=" + KillShim(), "VANTREL_STOP_AFTER_STATUS=completed"};
}

// The journal cannot grow from the first score the end stores on.
std::vector<std::string> JournalFullFromTheScores(WholeRun& run) {
  return {"LD_PRELOAD=" + FailingWritesShim(), "VANTREL_FAIL_WRITES_FROM_SQL=INSERT OR REPLACE INTO 'scores'",
          "VANTREL_FAIL_ERRNO=ENOSPC", "VANTREL_FAIL_DATABASE=" + run.installation().database_path()};
}

// The journal cannot grow from the moment the done state is entered: not
// even "completed" is stored. The end is noted beside the database, so the
// next start stores it and ends the run as the finished plan it was.
std::vector<std::string> JournalFullFromTheEnd(WholeRun& run) {
  return {"LD_PRELOAD=" + FailingWritesShim(), "VANTREL_FAIL_WRITES_FROM_SQL=DoneState::Enter: Entering state",
          "VANTREL_FAIL_ERRNO=ENOSPC", "VANTREL_FAIL_DATABASE=" + run.installation().database_path()};
}

const Disturbance kDisturbances[] = {
    {"KilledRightAfterCompletedIsStored", StopAfterCompleted, true, 0},
    {"JournalFullFromTheScores", JournalFullFromTheScores, false, 0},
    {"JournalFullFromTheDoneState", JournalFullFromTheEnd, false, 0},
};

class RunEndTest : public ::testing::TestWithParam<Disturbance> {};

TEST_P(RunEndTest, TheNextStartEndsTheRunWithAWholeReport) {
  const Disturbance& disturbance = GetParam();
  WholeRun run;
  RunToTheReboot(run);
  const pid_t pid = run.StartCommand({Program()}, disturbance.environment(run));
  ASSERT_GT(pid, 0);
  if (disturbance.stops) {
    ASSERT_TRUE(run.Wait(pid, true).stopped) << run.Output();
    EXPECT_EQ("completed", run.State("status"));
    run.Kill(pid);
  } else {
    const Ending ending = run.Wait(pid);
    EXPECT_EQ(0, ending.signal) << run.Output();
    EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
    EXPECT_EQ("ok\n", run.Query("PRAGMA integrity_check;"));
  }
  // No report of that start counts, and none is shown as the run's success.
  EXPECT_EQ("(none)", Inspected("report"));
  ASSERT_EQ(std::vector<std::string>(), ReportNames()) << "a report of a start whose end was not stored";

  const Ending next = StartAndWait(run, {}, {});
  EXPECT_EQ(0, next.signal) << run.Output();
  EXPECT_EQ(disturbance.outcome == 0 ? 0 : kExitRunFailed, next.exit_code) << run.Output();
  ExpectAWholeReport(run, disturbance.outcome);
}

INSTANTIATE_TEST_SUITE_P(RunEnds, RunEndTest, ::testing::ValuesIn(kDisturbances),
                         [](const ::testing::TestParamInfo<Disturbance>& info) { return std::string(info.param.name); });

// Writing the report kills the program at the run's end and again at the
// next start: the start after gives the report up instead of dying for
// ever, and the run ends as failed.
TEST(RunEndReportTest, AReportThatKillsEveryStartIsGivenUpAfterOneMoreTry) {
  WholeRun run;
  RunToTheReboot(run);
  const std::vector<std::string> kill_while_writing = {"LD_PRELOAD=" + FaultShim(), "VANTREL_FAULT_PATH=/Results/.vantrel-aside-",
                                                       "VANTREL_FAULT_CALL=write", "VANTREL_FAULT_AT=1",
                                                       "VANTREL_FAULT_ERRNO=KILL"};
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const Ending killed = StartAndWait(run, {}, kill_while_writing);
    ASSERT_EQ(SIGKILL, killed.signal) << run.Output();
    EXPECT_EQ("completed", run.State("status"));
  }
  const Ending last = StartAndWait(run, {}, kill_while_writing);
  EXPECT_EQ(0, last.signal) << run.Output();
  EXPECT_EQ(kExitRunFailed, last.exit_code) << run.Output();
  ExpectAFailedReport(run, "The report could not be written: the program ended while writing it");
}

// Killed while the results XML is written: the part it wrote stays in a
// folder no process holds, and the next start, which writes the report
// whole, takes it away.
TEST(RunEndReportTest, APartOfTheResultsXmlAKillLeftGoesWithTheNextReport) {
  WholeRun run;
  RunToTheReboot(run);
  const std::string temp = std::getenv("TMPDIR");
  const Ending killed = StartAndWait(run, {},
                                     {"LD_PRELOAD=" + FaultShim(), "VANTREL_FAULT_PATH=/vantrel-results-",
                                      "VANTREL_FAULT_CALL=write", "VANTREL_FAULT_AT=1", "VANTREL_FAULT_ERRNO=KILL"});
  ASSERT_EQ(SIGKILL, killed.signal) << run.Output();
  bool left = false;
  for (const std::string& name : Names(temp)) left = left || name.rfind("vantrel-results-", 0) == 0;
  EXPECT_TRUE(left) << "the killed process had its XML's folder out";

  const Ending next = StartAndWait(run, {}, {});
  EXPECT_EQ(0, next.exit_code) << run.Output();
  ExpectAWholeReport(run, 0);
  for (const std::string& name : Names(temp)) EXPECT_NE(0u, name.rfind("vantrel-results-", 0)) << name;
}

// 28 KB free in the temporary folder: the report's charts do not fit. The
// report is not written without them, and the run fails with the reason.
TEST(RunEndReportTest, ATemporaryFolderTooFullForTheChartsFailsTheRun) {
  WholeRun run;
  RunToTheReboot(run);
  const std::string temp = std::getenv("TMPDIR");
  const Ending ending = StartAndWait(
      run, {}, {"LD_PRELOAD=" + FaultShim(), "VANTREL_FAULT_PATH=" + temp + "/", "VANTREL_FAULT_SPACE=28672"});
  EXPECT_EQ(0, ending.signal) << run.Output();
  EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
  ExpectAFailedReport(run, "A chart of the report could not be drawn");
  // Nothing of the report is left in the temporary folder.
  for (const std::string& name : Names(temp)) {
    EXPECT_NE(0u, name.rfind("vantrel-charts-", 0)) << name;
    EXPECT_NE(0u, name.rfind("vantrel-results-", 0)) << name;
  }
}

// A folder moved onto a small filesystem of its own (a tmpfs over it, its
// files copied in), which a test fills to the last few bytes and frees
// again. Unmounted when it goes, with whatever was written there.
class SmallDisk {
 public:
  explicit SmallDisk(std::string folder) : folder_(std::move(folder)), aside_(folder_ + ".aside") {
    if (testing_support::RunProcess({"cp", "-a", folder_, aside_}).exit_code != 0) {
      failure_ = "cannot copy " + folder_;
      return;
    }
    // Room for what is there and a little more, which Fill takes.
    const std::string size = "size=" + std::to_string(UsedBytes(aside_) + (2 << 20));
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, size.c_str()) != 0) {
      failure_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    const testing_support::ProcessResult copy = testing_support::RunProcess({"cp", "-a", aside_ + "/.", folder_ + "/"});
    if (copy.exit_code != 0) failure_ = "cannot copy the files back: " + copy.errors;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    testing_support::RunProcess({"rm", "-rf", aside_});
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ready() const { return mounted_ && failure_.empty(); }
  const std::string& failure() const { return failure_; }

  // Takes all but `left` bytes of the free space.
  bool Fill(long long left) {
    struct statvfs disk {};
    if (::statvfs(folder_.c_str(), &disk) != 0) return false;
    const long long free = static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize);
    const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool filled = free <= left || ::posix_fallocate(fd, 0, free - left) == 0;
    ::close(fd);
    return filled;
  }
  void Free() { ::unlink(Filler().c_str()); }

 private:
  static long long UsedBytes(const std::string& folder) {
    const testing_support::ProcessResult du = testing_support::RunProcess({"du", "-sb", folder});
    return std::atoll(du.output.c_str());
  }
  std::string Filler() const { return folder_ + "/filler"; }

  std::string folder_;
  std::string aside_;
  std::string failure_;
  bool mounted_ = false;
};

// The database's disk has 4 KB left when the run ends. The start that ends
// it never says success for an end the database did not keep: it exits
// with the run's failure, and the run stays for the next start or its
// failure is recorded with its text. With the space back, the next start
// ends the run, whole or with its error, and nothing is left going.
TEST(RunEndFullDiskTest, ADatabaseDiskFullAtTheEndIsNeverASuccess) {
  WholeRun run;
  RunToTheReboot(run);
  const std::string database = run.installation().database_path();
  SmallDisk disk(database.substr(0, database.find_last_of('/')));
  if (!disk.ready()) GTEST_SKIP() << "no small filesystem for the database here (" << disk.failure() << ")";
  ASSERT_TRUE(disk.Fill(4096));

  const Ending full = StartAndWait(run, {}, {});
  EXPECT_EQ(0, full.signal) << run.Output();
  EXPECT_EQ(kExitRunFailed, full.exit_code) << run.Output();
  EXPECT_EQ("ok\n", run.Query("PRAGMA integrity_check;"));
  const std::vector<std::string> error = run.Lines("SELECT error_number, error_message FROM project WHERE id = 1;");
  ASSERT_EQ(1u, error.size()) << run.Output();
  if (run.State("status") == "newrun") {
    const size_t bar = error[0].find('|');
    EXPECT_NE("0", error[0].substr(0, bar)) << "a run cleared as a success it did not store\n" << run.Output();
    EXPECT_LT(bar + 1, error[0].size()) << "a failure without its text";
  }
  EXPECT_EQ("(none)", Inspected("report"));

  disk.Free();
  const Ending next = StartAndWait(run, {}, {});
  EXPECT_EQ(0, next.signal) << run.Output();
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  const std::string outcome = Inspected("error");
  const int number = std::atoi(outcome.c_str());
  EXPECT_EQ(number == 0 ? 0 : kExitRunFailed, next.exit_code) << run.Output();
  if (number == 0) {
    ExpectAWholeReport(run, 0);
  } else {
    // The failure stands, with its text.
    EXPECT_NE(std::string::npos, outcome.find(' ')) << outcome;
  }
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

// The machine's folder takes no more bytes when the plan's reboot row asks
// for the reboot: the request fails, and the run takes its error path. The
// machine is put back, the restart value goes, and nothing reboots.
TEST(RunEndRebootTest, AMachineFolderFullAtTheRebootRowFailsTheRun) {
  WholeRun run;
  const std::string machine_before = run.MachineDump();
  const Ending ending = StartAndWait(run, {"-p", "Demo"},
                                     {"LD_PRELOAD=" + FaultShim(), "VANTREL_FAULT_PATH=/power/journal",
                                      "VANTREL_FAULT_CALL=write", "VANTREL_FAULT_AT=1", "VANTREL_FAULT_ONWARD=1",
                                      "VANTREL_FAULT_ERRNO=ENOSPC"});
  EXPECT_EQ(0, ending.signal) << run.Output();
  EXPECT_EQ(kExitRunFailed, ending.exit_code) << run.Output();
  const std::vector<std::string> error = run.Lines("SELECT error_number, error_message FROM project WHERE id = 1;");
  ASSERT_EQ(1u, error.size()) << run.Output();
  EXPECT_EQ("1000|Unable to reboot: ", error[0].substr(0, 23)) << run.Output();
  EXPECT_EQ(0, run.PowerRequests("reboot"));
  EXPECT_EQ("newrun", run.State("status"));
  // The restart value is gone with the rest of the run's changes.
  EXPECT_EQ("", DumpDifference(machine_before, run.MachineDump()));
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

}  // namespace
}  // namespace e2e
