// The program itself, as separate processes on the test's own display: a
// second start is refused and hands the user over to the running one's
// window (xdotool is the eye on the focus), and a whole benchmark runs
// unattended through the command line, across the plan's reboot, which the
// machine tool's boot brings back from, to the program's own exit. The
// database is read with the sqlcipher shell afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "app_display_support.h"
#include "platform/files.h"
#include "platform/machine_power.h"
#include "platform/registry.h"
#include "support/shipped_scenarios.h"
#include "support/test_installation.h"
#include "tools/installation_builder.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::ProcessResult;
using testing_support::RunProcess;
using testing_support::ScopedEnv;

constexpr const char* kMainWindowTitle = "Corvane Vantrel 25 25.0";

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation_.benchmark_dir()).ok());
  }
  std::string Query(const std::string& sql) { return installation_.Sqlcipher(sql).output; }
  int Count(const std::string& request) {
    std::vector<platform::PowerJournalEntry> entries;
    platform::ReadPowerJournal(&entries);
    return platform::CountPowerRequests(entries, request);
  }

  testing_support::TestInstallation installation_;
  ScopedEnv program_dir_{"VANTREL_PROGRAM_DIR", BinDir()};
  // The toolkit keeps some memory to the end of the process on purpose.
  ScopedEnv leaks_{"ASAN_OPTIONS", "detect_leaks=0"};
};

TEST_F(ProgramTest, ASecondStartIsRefusedAndRaisesTheFirstWindow) {
  BackgroundProcess first({BinDir() + "/Vantrel25"});
  const std::string window = WaitForWindow(kMainWindowTitle, 60000);
  ASSERT_FALSE(window.empty());
  const std::string thief_title = "Focus Thief " + std::to_string(::getpid());
  BackgroundProcess thief_program({"xlogo", "-title", thief_title});
  const std::string thief = WaitForWindow(thief_title);
  ASSERT_FALSE(thief.empty());
  ASSERT_TRUE(FocusWindow(thief));
  ASSERT_EQ(thief, FocusedWindow());

  ProcessResult second = RunProcess({BinDir() + "/Vantrel25"});
  EXPECT_EQ(1, second.exit_code) << second.output << second.errors;
  EXPECT_EQ(window, FocusedWindow());
  // No box of its own, and the first one still runs with its one window.
  EXPECT_EQ(window, Trimmed(RunProcess({"xdotool", "search", "--onlyvisible", "--name", "Vantrel 25"}).output));
  EXPECT_TRUE(first.Running());
}

TEST_F(ProgramTest, AWholeRunFromTheCommandLineAcrossTheRebootToTheExit) {
  ScopedEnv time_scale("VANTREL_TIME_SCALE", "10");
  ScopedEnv timeouts("BENCHMARK_TIMEOUT_MULT", "10");
  // The program lies in a folder with a blank: its restart entry must survive it.
  const std::string folder = installation_.dir() + "/Program Files";
  ASSERT_TRUE(platform::MakeDirectories(folder).ok());
  ASSERT_EQ(0, ::symlink((BinDir() + "/Vantrel25").c_str(), (folder + "/Vantrel25").c_str()));

  ProcessResult first = RunProcess({folder + "/Vantrel25", "-p", "Whole Run", "-i", "1"});
  // The plan's reboot row ended the process the way a reboot does.
  ASSERT_EQ(1, Count("reboot")) << first.output << first.errors;
  EXPECT_EQ("resume\n", Query("SELECT value FROM state WHERE key = 'status';"));
  platform::Registry registry(installation_.machine_root());
  platform::RegValue entry;
  ASSERT_TRUE(registry.GetValue("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "StartVantrel", &entry).ok());
  EXPECT_EQ("\"" + folder + "/Vantrel25\"", entry.text);

  ProcessResult boot = RunProcess({BinDir() + "/vantrel-machine", "boot", "--max-boots", "3"});
  ASSERT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_EQ(1, Count("boot"));
  EXPECT_EQ(1, Count("reboot"));
  EXPECT_EQ(0, Count("off"));
  // The run ended without an error, every operation of both passes recorded
  // once, and the program cleaned up behind it before it exited.
  EXPECT_EQ("WholeRun|0|\n", Query("SELECT name, error_number, ifnull(error_message, '') FROM project;"));
  std::istringstream rows(Query("SELECT scenario_id, iteration, retry_count, opid FROM measure_performance ORDER BY "
                                "iteration, opid;"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(rows, line);) lines.push_back(line);
  EXPECT_EQ(testing_support::ShippedMeasurementRows(1), lines);
  EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
  EXPECT_EQ("0\n", Query("SELECT value FROM settings WHERE project_id IS NULL AND name = 'exit_application';"));
  EXPECT_FALSE(registry.GetValue("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "StartVantrel", &entry).ok());
  const std::string report = installation_.dir() + "/Home/Desktop/Results/WholeRun.pdf";
  EXPECT_TRUE(platform::IsRegularFile(report));
  EXPECT_EQ(0, RunProcess({"qpdf", "--is-encrypted", report}).exit_code);
}

}  // namespace
}  // namespace app_test
