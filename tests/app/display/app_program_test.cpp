// The program itself, as separate processes on the test's own display: a
// second start is refused and hands the user over to the running one's
// window (xdotool is the eye on the focus), and a whole benchmark runs
// unattended through the command line, across the plan's reboot, which the
// machine tool's boot brings back from, to the program's own exit. A
// database that is not the installation's (an empty file among them) and
// command lines with values the program cannot use are refused with exit
// status 1, and a command-line run's exit status tells how it ended. On a
// display that ends with its last client, a start says why it stopped. The
// database is read with the sqlcipher shell afterwards. Every run of the
// program has a bound on its time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "app_display_support.h"
#include "platform/files.h"
#include "platform/machine_power.h"
#include "platform/registry.h"
#include "support/immutable_path.h"
#include "support/machine_load.h"
#include "support/shipped_scenarios.h"
#include "support/test_installation.h"
#include "tools/installation_builder.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::ProcessResult;
using testing_support::Immutable;
using testing_support::RunProcess;
using testing_support::ScopedEnv;


// The program with `arguments`, ended at the bound for an idle machine,
// stretched by the machine's load (the `timeout` tool's status 124 then
// tells it).
ProcessResult RunProgram(const std::vector<std::string>& arguments, int bound_seconds) {
  std::vector<std::string> argv = {"timeout", "-k", "10",
                                   std::to_string(testing_support::LoadScaledSeconds(bound_seconds)),
                                   BinDir() + "/Vantrel25"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProcess(argv);
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation_.benchmark_dir()).ok());
  }
  std::string Query(const std::string& sql) { return installation_.Sqlcipher(sql).output; }
  // The global settings a run's command line writes.
  std::string GlobalRunSettings() {
    return Query(
        "SELECT group_concat(value, '|') FROM (SELECT value FROM settings WHERE project_id IS NULL AND "
        "name IN ('iteration_count', 'max_retry', 'retry_wait', 'command_line', 'exit_application') "
        "ORDER BY CASE name WHEN 'iteration_count' THEN 1 WHEN 'max_retry' THEN 2 WHEN 'retry_wait' "
        "THEN 3 WHEN 'command_line' THEN 4 ELSE 5 END);");
  }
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
  EXPECT_NE(std::string::npos, second.errors.find("Vantrel25: another instance of the program or a run tool is using the installation")) << second.errors;
  EXPECT_EQ(window, FocusedWindow());
  // No box of its own, and the first one still runs with its one window.
  EXPECT_EQ(window, Trimmed(RunProcess({"xdotool", "search", "--onlyvisible", "--name", "Vantrel 25"}).output));
  EXPECT_TRUE(first.Running());
}

// A file that is not the installation's database stops an interactive
// start-up with the fatal box, before anything is read from it or written
// into it; an empty file is no new database. The box closed, the program
// ends with status 1.
TEST_F(ProgramTest, ADatabaseThatIsNotTheInstallationsIsRefusedEvenWhenEmpty) {
  struct Case {
    const char* what;
    std::string contents;
  } cases[] = {
      {"empty file", ""},
      {"foreign file", std::string(4096, 'x')},
  };
  const std::string database = installation_.database_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::WriteTextFile(database, c.contents);
    const std::string errors = installation_.dir() + "/refused.err";
    BackgroundProcess program({BinDir() + "/Vantrel25"}, errors);
    const std::string box = WaitForWindow("Fatal Error", 60000);
    ASSERT_FALSE(box.empty()) << testing_support::ReadTextFile(errors);
    ASSERT_TRUE(FocusWindow(box));
    RunProcess({"xdotool", "key", "Return"});
    EXPECT_EQ(1, program.WaitForExit(30000));
    EXPECT_EQ(c.contents, testing_support::ReadTextFile(database));
    EXPECT_EQ(std::string::npos, testing_support::ReadTextFile(errors).find("no such table"));
  }
}

// An unattended start (a project on the command line) that cannot go on
// waits for nobody: the reason, naming the file at fault, goes to stderr,
// the program ends with status 1 within its bound (a box would hold it to
// the bound), and nothing is written. A database the program cannot write
// is refused before a run could depend on it.
TEST_F(ProgramTest, AnUnattendedStartThatCannotGoOnSaysWhyOnStderrAndEnds) {
  // Each case has an installation of its own; the paths are the same shape.
  std::string database;
  std::string config;
  std::string secrets;
  // The shell runs the program without room to grow any file.
  const std::vector<std::string> no_room = {"sh", "-c", "trap '' XFSZ; ulimit -f 0; exec \"$@\"", "sh"};
  struct Case {
    const char* what;
    std::function<void()> change;  // to the installation before the start
    std::string immutable;  // {db} or {config} made immutable; "" for none
    std::vector<std::string> wrapper;
    std::vector<std::string> arguments;
    std::string message;  // part of stderr; {db} and {secrets} stand for the files
  } cases[] = {
      {"empty database", [&] { testing_support::WriteTextFile(database, ""); }, "", {}, {"-p", "Night"},
       "Failed to open DB file {db} (26)"},
      {"missing database", [&] { ::unlink(database.c_str()); }, "", {}, {"-p", "Night"},
       "Failed to find DB file {db}"},
      {"secrets readable by others", [&] { ::chmod(secrets.c_str(), 0644); }, "", {}, {"-p", "Night"},
       "Failed to read the secrets file {secrets}"},
      {"wrong key", [&] {
         std::string text = testing_support::ReadTextFile(secrets);
         const size_t at = text.find("database_key");
         ASSERT_NE(std::string::npos, at);
         const size_t digit = text.find_first_of("0123456789abcdef", text.find('=', at));
         text[digit] = text[digit] == '0' ? '1' : '0';
         testing_support::WriteTextFile(secrets, text);
       }, "", {}, {"-p", "Night"}, "Failed to open DB file {db}"},
      {"database file that cannot change", nullptr, "{db}", {}, {"-p", "Night"},
       "Cannot write DB file {db}"},
      {"folder that takes no journal", nullptr, "{config}", {}, {"-p", "Night"}, "Cannot write DB file {db}"},
      {"no room on the disk", nullptr, "", no_room, {"-p", "Night"}, "Cannot write DB file {db}"},
      {"project name that is not UTF-8", nullptr, "", {}, {"-p", "Night\xff"},
       "Option 'p': the project name is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestInstallation installation;
    database = installation.database_path();
    config = installation.benchmark_dir() + "/Config";
    secrets = config + "/secrets";
    const bool existed = platform::IsRegularFile(database);
    if (c.change) c.change();
    const std::string before = platform::IsRegularFile(database) ? testing_support::ReadTextFile(database) : "";
    std::unique_ptr<Immutable> guard;
    if (!c.immutable.empty()) {
      guard = std::make_unique<Immutable>(c.immutable == "{db}" ? database : config);
      ASSERT_TRUE(guard->made());
    }
    std::vector<std::string> argv = {"timeout", "-k", "10", "120"};
    argv.insert(argv.end(), c.wrapper.begin(), c.wrapper.end());
    argv.push_back(BinDir() + "/Vantrel25");
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult run = RunProcess(argv);
    guard.reset();
    EXPECT_EQ(1, run.exit_code) << run.errors;
    std::string message = c.message;
    for (const auto& [name, path] : {std::pair<std::string, std::string>{"{db}", database}, {"{secrets}", secrets}}) {
      const size_t at = message.find(name);
      if (at != std::string::npos) message.replace(at, name.size(), path);
    }
    EXPECT_NE(std::string::npos, run.errors.find(message)) << run.errors;
    if (platform::IsRegularFile(database)) {
      EXPECT_TRUE(before == testing_support::ReadTextFile(database)) << "the database changed";
    }
    EXPECT_TRUE(existed);
    EXPECT_FALSE(platform::IsRegularFile(database + "-journal"));
    EXPECT_FALSE(platform::IsDirectory(installation.dir() + "/Home/Desktop/Results"));
  }
}

// A command line the program cannot use ends it with status 1, its reason
// and the usage text (which says what the statuses mean) on stderr, before
// anything of a run is written: the command line is read first, so the
// global settings stay as they were, and no project, report or error export
// is made.
TEST_F(ProgramTest, BadCommandLinesEndWithStatus1AndWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // part of stderr; "" for none
  } cases[] = {
      {{"-p", "Night", "-i", "2147483648"}, "Option 'i': 2147483648 is out of range"},
      {{"-p", "Night", "-r", "-2147483649"}, "Option 'r': -2147483649 is out of range"},
      {{"-p", "Night", "-w", "99999999999"}, "Option 'w': 99999999999 is out of range"},
      {{"-p", "Night", "-r", "-1"}, "Option 'r': -1 is out of range (0 to 2147483647)"},
      {{"-p", "Night", "-w", "-100"}, "Option 'w': -100 is out of range (0 to 2147483647)"},
      {{"-p", std::string(300, 'N')}, "Option 'p': The project name is longer than"},
      {{"-p", "Night\nRun"}, "Option 'p': The project name holds a control character"},
      {{"-p", "???"}, "Option 'p': The project name leaves nothing for a file name"},
      {{"-p", "Night", "-i", "many"}, "'many' is not a correct numeric value for option 'i'"},
  };
  const std::string settings_before = GlobalRunSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ProcessResult run = RunProgram(c.arguments, 120);
    EXPECT_EQ(1, run.exit_code) << run.errors;
    if (!c.message.empty()) {
      EXPECT_NE(std::string::npos, run.errors.find(c.message)) << run.errors;
    }
    EXPECT_NE(std::string::npos, run.errors.find("Exit status: 0 when the program ended without an error"))
        << run.errors;
    EXPECT_EQ("0\n", Query("SELECT count(*) FROM project;"));
    EXPECT_EQ(settings_before, GlobalRunSettings());
    EXPECT_FALSE(platform::IsDirectory(installation_.dir() + "/Home/Desktop/Results"));
  }
}

// A command-line run exits 0 when it ends without an error and 2 when it
// ends with one on its project (here a workload file whose digest does not
// match), so that the script that started it can tell.
TEST_F(ProgramTest, ACommandLineRunsExitStatusTellsHowItEnded) {
  ScopedEnv time_scale("VANTREL_TIME_SCALE", "10");
  ScopedEnv timeouts("BENCHMARK_TIMEOUT_MULT", "10");
  struct Case {
    const char* what;
    const char* change;  // to the installation's plan or files
    int status;
    const char* ended;  // the project's error number is 0 ("0") or not ("1")
  } cases[] = {
      {"a workload file that fails its check", "UPDATE scenario_hash SET hash = '00';", 2, "1"},
      // Without the plan's reboot the first process runs to the end itself.
      {"no error", "DELETE FROM aggregation WHERE type = 'reboot';", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestInstallation installation;
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation.benchmark_dir()).ok());
    ASSERT_EQ(0, installation.Sqlcipher(c.change).exit_code);
    const ProcessResult run = RunProgram({"-p", "Scripted", "-i", "1"}, 240);
    EXPECT_EQ(c.status, run.exit_code) << run.errors;
    EXPECT_EQ(std::string("Scripted|") + c.ended + "\n",
              installation.Sqlcipher("SELECT name, error_number <> 0 FROM project;").output);
    EXPECT_EQ(0, Count("reboot"));
  }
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

// A display that ends once its last client leaves (as a server started for
// a single program does): the program's start on it, refused for a reason of
// its own or by the toolkit, says that reason on standard error and exits
// with status 1; it never ends with the toolkit's trap because its own check
// of the display left it without one.
TEST(ProgramDisplayTest, AStartOnADisplayThatEndsWithItsLastClientSaysWhyItStopped) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;  // for env: removals and settings
    const char* says;
  } cases[] = {
      {"refused once the toolkit stands", {"BENCHMARK_DIR=@", "APPDATA=@", "VANTREL_MACHINE=@"},
       "Failed to find DB file"},
      {"the toolkit refusing the display", {"GDK_BACKEND=wayland", "WAYLAND_DISPLAY=vantrel-none"},
       "Vantrel25: the toolkit could not start on the display"},
  };
  // The toolkit keeps some memory to the end of the process on purpose.
  const ScopedEnv leaks("ASAN_OPTIONS", "detect_leaks=0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir temp;
    const std::string number_file = temp.File("display");
    BackgroundProcess server(
        {"sh", "-c", "exec Xvfb -displayfd 3 -terminate -nolisten tcp -screen 0 640x480x24 3>'" + number_file + "'"},
        temp.File("server.log"));
    ASSERT_TRUE(server.started());
    std::string number;
    for (int i = 0; i < 3000 && number.empty(); ++i) {
      number = testing_support::ReadTextFile(number_file);
      if (number.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(number.empty()) << testing_support::ReadTextFile(temp.File("server.log"));
    // "@": an installation folder that holds no database (and stands for the
    // machine's folder too).
    ASSERT_TRUE(std::filesystem::create_directories(temp.File("Benchmark/Config")));
    std::vector<std::string> argv = {"env"};
    for (std::string setting : c.environment) {
      if (setting.size() > 1 && setting.back() == '@') setting.replace(setting.size() - 1, 1, temp.File("Benchmark"));
      argv.push_back(setting);
    }
    argv.push_back("DISPLAY=:" + number.substr(0, number.find('\n')));
    for (const char* arg : {"timeout", "-k", "10", "60"}) argv.push_back(arg);
    argv.push_back(BinDir() + "/Vantrel25");
    argv.push_back("-p");
    argv.push_back("Demo");
    const ProcessResult start = RunProcess(argv);
    EXPECT_EQ(1, start.exit_code) << start.errors;
    EXPECT_NE(std::string::npos, start.errors.find(c.says)) << start.errors;
    EXPECT_EQ(std::string::npos, start.errors.find("Gtk-ERROR")) << start.errors;
  }
}

}  // namespace
}  // namespace app_test
