/*
 * Runs real child processes to pin down how commands start, how their output and end are reported,
 * and which processes end with them. The RunCommand tests mostly go through a helper that expects
 * an ok Status and hands back the result, so a nonzero exit counts as a result and not as an
 * error. The ChildProcess test gets the end through a callback, so it polls with a time limit and
 * looks in procfs to see whether a grandchild still runs. The last tests check argument lists
 * without starting anything.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/child_process.h"
#include "support/test_environment.h"

namespace {

using platform::RunCommand;
using platform::RunOptions;
using platform::RunResult;
using testing_support::TempDir;
using testing_support::WriteTextFile;

// A failed expectation here does not stop the test, so the caller still gets a result to compare
// and print.
RunResult RunOk(const std::vector<std::string>& argv, RunOptions options = RunOptions()) {
  RunResult result;
  platform::Status status = RunCommand(argv, options, &result);
  EXPECT_TRUE(status.ok()) << status.ToString();
  return result;
}

TEST(RunCommandTest, ExitStatusThroughTheSideChannelAndSignals) {
  // The exit status a process can pass on has 8 bits, so 300 arrives as 44. A failing script can
  // put a wider number in the file named by VANTREL_STATUS_FILE; 4294967295 there comes back as
  // the int -1. In the nested case the inner shell fails and writes 3000, yet the outer one exits
  // 0 and that decides.
  struct Case {
    const char* script;
    int expected;
  } cases[] = {
      {"exit 0", 0},
      {"exit 7", 7},
      {"exit 300", 300 & 0xff},  // the 8-bit status alone
      {"printf 70000 > \"$VANTREL_STATUS_FILE\"; exit 1", 70000},
      {"printf 4294967295 > \"$VANTREL_STATUS_FILE\"; exit 1", -1},
      {"printf -- -1073741819 > \"$VANTREL_STATUS_FILE\"; exit 1", -1073741819},
      // Only a failure is widened: success stays success, junk or 0 in the
      // file never turns a failure into success.
      {"printf 3000 > \"$VANTREL_STATUS_FILE\"; exit 0", 0},
      {"printf abc > \"$VANTREL_STATUS_FILE\"; exit 1", 1},
      {"printf 0 > \"$VANTREL_STATUS_FILE\"; exit 2", 2},
      {"sh -c 'printf 3000 > \"$VANTREL_STATUS_FILE\"; exit 1'; exit 0", 0},
      {"printf 5 > \"$VANTREL_STATUS_FILE\"; kill -9 $$", -1},  // a signal wins
      {"kill -TERM $$", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(RunOk({"/bin/sh", "-c", c.script}).exit_status, c.expected) << c.script;
}

TEST(RunCommandTest, ArgumentsReachTheProgramVerbatimWithoutAShell) {
  // printf reuses its format for each further argument, so a bar marks where each one ended. A
  // shell in between would have expanded $HOME and the star.
  RunResult result = RunOk({"printf", "%s|", "a b", "$HOME", "*", "; rm -rf /", "\"q\""});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, "a b|$HOME|*|; rm -rf /|\"q\"|");
}

TEST(RunCommandTest, LargeOutputDoesNotBlockAndLimitKeepsTheStart) {
  // Far more than a pipe holds: the child would hang if nobody read.
  RunResult all = RunOk({"/bin/sh", "-c", "head -c 3000000 /dev/zero | tr '\\0' x; echo end"});
  EXPECT_EQ(all.exit_status, 0);
  // 3000000 letters plus the four bytes of "end" and its newline.
  EXPECT_EQ(all.output.size(), 3000004u);

  RunOptions limited;
  // Output past the limit is dropped without making the run fail: 4096 of 1000000 bytes stay and
  // the exit status still arrives.
  limited.output_limit = 4096;
  RunResult some = RunOk({"/bin/sh", "-c", "head -c 1000000 /dev/zero | tr '\\0' y; exit 3"}, limited);
  EXPECT_EQ(some.exit_status, 3);
  EXPECT_EQ(some.output, std::string(4096, 'y'));
}

TEST(RunCommandTest, WorkingFolderAndEmptyStandardInput) {
  TempDir dir;
  RunOptions options;
  options.working_dir = dir.path();
  // cat ends at once only because its input is empty; with an inherited terminal it would wait and
  // "done" would not appear.
  RunResult result = RunOk({"/bin/sh", "-c", "pwd; cat; echo done"}, options);
  EXPECT_EQ(result.output, dir.path() + "\ndone\n");
}

TEST(RunCommandTest, ABatchFileRunsAsAShellScript) {
  TempDir dir;
  // The upper-case ending shows that the batch file check ignores case.
  std::string script = dir.File("Setup.BAT");
  WriteTextFile(script, "echo \"bat $1\"\nprintf 123456 > \"$VANTREL_STATUS_FILE\"\nexit 1\n");  // not executable
  RunResult result = RunOk({script, "arg one"});
  EXPECT_EQ(result.output, "bat arg one\n");
  EXPECT_EQ(result.exit_status, 123456);
}

TEST(RunCommandTest, GrandchildHoldingThePipeDoesNotHoldTheCaller) {
  // The shell exits at once, but sleep inherits its output pipe. Waiting for end of file would
  // take 30 seconds, so the 10-second bound shows that the child's own exit ends the wait.
  auto start = std::chrono::steady_clock::now();
  // The grandchild keeps only our pipe open (not the test runner's stderr).
  RunResult result = RunOk({"/bin/sh", "-c", "sleep 30 2>/dev/null & echo $!; exit 4"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(result.exit_status, 4);
  int grandchild = std::atoi(result.output.c_str());
  ASSERT_GT(grandchild, 0) << result.output;
  kill(grandchild, SIGKILL);
}

TEST(RunCommandTest, GrandchildWritingWithoutEndDoesNotHoldTheCaller) {
  TempDir dir;
  std::string pid_file = dir.File("writer.pid");
  // yes keeps the pipe filled, so reading until it is empty would never finish. The pid goes to a
  // file, passed as $0, because the output is flooded.
  RunResult result = RunOk({"/bin/sh", "-c", "yes 2>/dev/null & echo $! > \"$0\"; exit 5", pid_file});
  EXPECT_EQ(result.exit_status, 5);
  int writer = std::atoi(testing_support::ReadTextFile(pid_file).c_str());
  ASSERT_GT(writer, 0);
  kill(writer, SIGKILL);
}

TEST(RunCommandTest, ThingsThatCannotRunAreErrors) {
  const std::vector<std::string> cases[] = {{}, {""}, {"/nonexistent/program"}, {"no-such-program-on-path-x"}};
  for (const auto& argv : cases) {
    RunResult result;
    // Old content must be cleared on failure too, so that a caller cannot take it for output of
    // this run.
    result.output = "stale";
    EXPECT_FALSE(RunCommand(argv, RunOptions(), &result).ok()) << (argv.empty() ? "(empty)" : argv[0]);
    EXPECT_EQ(result.exit_status, -1);
    EXPECT_EQ(result.output, "");
  }
}

// Whether the process runs (a zombie, ended but not yet reaped by its new
// parent, does not), as procfs has it.
bool Living(int pid) {
  const std::string stat = testing_support::ReadTextFile("/proc/" + std::to_string(pid) + "/stat");
  // The program name stands in parentheses and may itself hold one, hence the search from the end.
  // In "12 (sleep) S" the last one is at index 9 and the state letter at 11. Text without one
  // counts as not running.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool Eventually(const std::function<bool()>& done) {
  // Waits about 10 seconds at most. The condition is asked once more after the loop, even when it
  // already held, so it must be repeatable.
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// A child and what it starts end together when it is killed (as a process
// group), and also when it ends by itself if Start was asked to end its
// leftovers; otherwise what it leaves running goes on. A process started
// beside it by its starter is left alone.
TEST(ChildProcessTest, TheChildAndEverythingItStartedEndTogether) {
  using Leftovers = platform::ChildProcess::Leftovers;
  struct Case {
    const char* what;
    const char* ending;  // the child's last command
    Leftovers leftovers;
    bool kill;
    int status;  // the end reported
    bool grandchild_ends;
  } cases[] = {
      {"killed while it waits for its own child", "wait", Leftovers::kKeep, true, -1, true},
      {"ended by itself, its leftovers ended", "exit 3", Leftovers::kEnd, false, 3, true},
      {"ended by itself, its leftovers kept", "exit 4", Leftovers::kKeep, false, 4, false},
  };
  TempDir dir;
  platform::ChildProcess bystander;
  ASSERT_TRUE(bystander.Start({"sleep", "600"}, "", [](int, int) {}).ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The ending is part of the name, so no case reads the pid left by an earlier one.
    const std::string marker = dir.File(std::string("grandchild-") + c.ending);
    // -100 is a status no case expects and means the callback has not run. Declared before the
    // child, it outlives the child that holds a reference to it.
    std::atomic<int> reported{-100};
    platform::ChildProcess child;
    ASSERT_TRUE(child
                    .Start({"/bin/sh", "-c", std::string("sleep 600 & echo $! > \"$0\"; ") + c.ending, marker}, "",
                           [&reported](int, int status) { reported = status; }, c.leftovers)
                    .ok());
    // The shell creates the file before echo fills it, so wait for a number and not just for the
    // file. Killing earlier could leave no pid to check.
    ASSERT_TRUE(Eventually([&] { return std::atoi(testing_support::ReadTextFile(marker).c_str()) > 0; }));
    const int grandchild = std::atoi(testing_support::ReadTextFile(marker).c_str());
    if (c.kill) {
      EXPECT_TRUE(child.Kill().ok());
    }
    // Waits for both signs of the end, so the test does not depend on which comes first.
    ASSERT_TRUE(Eventually([&] { return child.HasEnded() && reported != -100; }));
    EXPECT_EQ(reported, c.status);
    if (c.grandchild_ends) {
      EXPECT_TRUE(Eventually([&] { return !Living(grandchild); })) << "grandchild " << grandchild << " still runs";
    } else {
      EXPECT_TRUE(Living(grandchild));
      ::kill(grandchild, SIGKILL);
    }
    EXPECT_TRUE(child.Kill().ok());  // after its end: nothing left to reach
  }
  // Asked after all the cases, so one bystander covers the kill and both ways of treating
  // leftovers.
  EXPECT_TRUE(Living(bystander.pid()));
  EXPECT_TRUE(bystander.Kill().ok());
  EXPECT_TRUE(Eventually([&] { return bystander.HasEnded(); }));
}

// Quotes are dropped wherever they stand and only keep blanks together, so they can open in the
// middle of a word. An empty pair still makes an empty argument.
TEST(SplitCommandLineTest, QuotesGroupAndBackslashesStay) {
  struct Case {
    const char* line;
    std::vector<std::string> argv;
  } cases[] = {
      {"\"C:\\Program Files\\x.exe\" /a b", {"C:\\Program Files\\x.exe", "/a", "b"}},
      {"  plain   spaced\targs ", {"plain", "spaced", "args"}},
      {"\"/opt/my app/run\" \"\" -p \"two words\"", {"/opt/my app/run", "", "-p", "two words"}},
      {"pre\"fix mid\"post", {"prefix midpost"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.argv) << c.line;
}

// Only the ending of the first element counts: run.bat.exe stays as it is, and an empty list comes
// back empty.
TEST(ResolveBatchFileTest, OnlyBatFilesGoToTheShell) {
  EXPECT_EQ(platform::ResolveBatchFile({"/x/run.bat", "a"}), (std::vector<std::string>{"/bin/sh", "/x/run.bat", "a"}));
  EXPECT_EQ(platform::ResolveBatchFile({"/x/run.bat.exe"}), (std::vector<std::string>{"/x/run.bat.exe"}));
  EXPECT_EQ(platform::ResolveBatchFile({}), std::vector<std::string>{});
}

}  // namespace
