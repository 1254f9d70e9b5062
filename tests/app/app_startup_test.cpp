// Start-up of the application object: the checks that refuse to start
// (with the box each shows), the branch by the stored run status, and the
// global settings a new run starts from. The database is read back with
// the sqlcipher shell.

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "app/app_compatibility.h"
#include "app_fixture.h"
#include "controller/autostart.h"
#include "core/tables/project.h"
#include "harness/event_loop.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "support/damaged_file.h"
#include "support/immutable_path.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "ui/hud.h"

namespace app_test {
namespace {

using testing_support::Immutable;
using testing_support::ScopedEnv;

// What the process writes to its standard error while the object lives.
class StderrCapture {
 public:
  explicit StderrCapture(std::string path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
  }
  ~StderrCapture() { Stop(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // Stops the capture and answers what was written.
  std::string Stop() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
    return testing_support::ReadTextFile(path_);
  }

 private:
  std::string path_;
  int saved_ = -1;
};

class AppStartupTest : public AppFixture {
 public:
  std::string Program() const { return testing_support::BinDir() + "/Vantrel25"; }
  // A run-state trace that a refused start must clean up, or must leave:
  // a restart value of this installation (a program of its folder; one of
  // another installation stays whatever this one does) left with no run.
  static std::string LeftValue() { return controller::AutostartCommand(platform::ProgramFolder(), "Vantrel25"); }
  void LeaveRunTraces() {
    ASSERT_TRUE(controller::WriteAutostart(LeftValue()));
    Query("UPDATE settings SET value = '7' WHERE project_id IS NULL AND name = 'max_retry';");
  }
  std::string MaxRetry() { return Query("SELECT value FROM settings WHERE project_id IS NULL AND name = 'max_retry';"); }
  // A run in progress on project 4, begun from the command line ("1") or
  // from the window ("0"), as the machine's next boot finds it; "NULL"
  // leaves the choice unknown.
  void LeaveRunInProgress(const std::string& status, const std::string& exit_application) {
    const std::string exits = exit_application == "NULL" ? "NULL" : "'" + exit_application + "'";
    Query("INSERT INTO project (id, name, iterations, scenario_list, energy_test, battery_test, valid, submitted, "
          "error_number) VALUES (4, 'Night', 1, 'CMP', 0, 0, 0, 0, 0);"
          "INSERT INTO settings (project_id, name, value, defvalue) SELECT 4, name, value, defvalue FROM settings "
          "WHERE project_id IS NULL;"
          "UPDATE settings SET value = " + exits + " WHERE project_id = 4 AND name = 'exit_application';"
          "UPDATE state SET value = '4' WHERE key = 'project_id';"
          "UPDATE state SET value = '" + status + "' WHERE key = 'status';");
    ASSERT_TRUE(controller::WriteAutostart("\"/old/Vantrel25\""));
  }
  std::string StderrFile() const { return installation_->dir() + "/stderr.txt"; }
};

// Moves the file at `path` aside and leaves a loop of two links at its name.
void LoopOfLinksAt(const std::string& path) {
  ASSERT_EQ(0, std::rename(path.c_str(), (path + ".aside").c_str()));
  ASSERT_EQ(0, ::symlink((path + ".loop").c_str(), path.c_str()));
  ASSERT_EQ(0, ::symlink(path.c_str(), (path + ".loop").c_str()));
}

// A start that cannot go on says why on stderr, with the program's name.
// What the environment lacks is the caller's to set: said at once, with no
// box to wait on. A damaged installation gets its box as well.
TEST_F(AppStartupTest, RefusedStartsShowTheirBoxAndCleanUpOnlyAfterTheLog) {
  struct Case {
    const char* what;
    std::function<void(AppStartupTest*)> prepare;
    std::string message;  // with <db> for the database's path, <dir> for BENCHMARK_DIR
    std::string caption;  // of the box; "" for none
    bool cleaned_up;
    // The database cannot tell whether anybody is at the screen, and this
    // installation's restart value (one of the traces) says the start may be
    // the machine's boot: the box counts down and closes by itself.
    bool counts_down = false;
  } cases[] = {
      {"no BENCHMARK_DIR", [](AppStartupTest*) { unsetenv("BENCHMARK_DIR"); },
       "the environment variable BENCHMARK_DIR is not set; set BENCHMARK_DIR to the folder the benchmark is "
       "installed in (the one holding Config/Vantrel25.db)",
       "", false},
      {"BENCHMARK_DIR naming no installation",
       [](AppStartupTest* t) { setenv("BENCHMARK_DIR", t->installation_->dir().c_str(), 1); },
       "BENCHMARK_DIR names <dir>, which is no installation of the benchmark; set BENCHMARK_DIR", "", false},
      {"no database file", [](AppStartupTest* t) { std::remove(t->installation_->database_path().c_str()); },
       "Failed to find DB file <db>, please reinstall benchmark", "Fatal Error", false, true},
      {"database unreadable",
       [](AppStartupTest* t) {
         std::ofstream(t->installation_->database_path(), std::ios::trunc) << std::string(4096, 'x');
       },
       "Failed to open DB file <db> (26), please reinstall benchmark", "Fatal Error", false, true},
      // An empty file is not taken for a new database.
      {"database empty", [](AppStartupTest* t) { std::ofstream(t->installation_->database_path(), std::ios::trunc); },
       "Failed to open DB file <db> (26), please reinstall benchmark", "Fatal Error", false, true},
      // A file the disk will not show (a loop of links: its stat refused,
      // ELOOP) may be whole: the disk is named, not a reinstall.
      {"database the disk will not show", [](AppStartupTest* t) { LoopOfLinksAt(t->installation_->database_path()); },
       "Failed to look at DB file <db> (cannot look at <db>: Too many levels of symbolic links): the disk could not "
       "be read; start the program again once it can",
       "Fatal Error", false, true},
      {"secrets file the disk will not show",
       [](AppStartupTest* t) { LoopOfLinksAt(t->installation_->benchmark_dir() + "/Config/secrets"); },
       "Failed to read the secrets file <dir>/Benchmark/Config/secrets (cannot look at the secrets file "
       "<dir>/Benchmark/Config/secrets: Too many levels of symbolic links): the disk could not be read; start the "
       "program again once it can",
       "Fatal Error", false, true},
      {"no APPDATA", [](AppStartupTest*) { unsetenv("APPDATA"); },
       "the environment variable APPDATA is not set; set it to the user's application data folder", "", false},
      {"compatibility mode",
       [](AppStartupTest* t) {
         platform::Registry registry(t->installation_->machine_root());
         ASSERT_TRUE(registry
                         .SetValue(app::kCompatibilityLayersKey, t->Program(),
                                   platform::RegValue::String("~ WIN7RTM"))
                         .ok());
       },
       "cannot run Vantrel 25 in compatibility mode", "Vantrel 25 Error", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reinstall();
    const std::string database = installation_->database_path();
    LeaveRunTraces();
    std::string written;
    {
      // Variables a case removes come back with the next installation.
      ScopedEnv keep_benchmark("BENCHMARK_DIR", installation_->benchmark_dir());
      ScopedEnv keep_appdata("APPDATA", installation_->dir() + "/AppData");
      c.prepare(this);
      prompter_.boxes.clear();
      prompter_.dialog_titles.clear();
      prompter_.dialog_texts.clear();
      StderrCapture errors(StderrFile());
      EXPECT_FALSE(Start());
      written = errors.Stop();
      Finish();
    }
    std::string message = c.message;
    for (size_t at; (at = message.find("<db>")) != std::string::npos;) message.replace(at, 4, database);
    for (size_t at; (at = message.find("<dir>")) != std::string::npos;) message.replace(at, 5, installation_->dir());
    if (c.caption.empty()) {
      EXPECT_NE(std::string::npos, written.find("Vantrel25: " + message)) << written;
      EXPECT_TRUE(prompter_.boxes.empty());
    } else if (c.counts_down) {
      EXPECT_TRUE(prompter_.boxes.empty());
      ASSERT_EQ(std::vector<std::string>({c.caption}), prompter_.dialog_titles);
      // The count-down wraps its text into lines.
      std::string shown = prompter_.dialog_texts[0];
      std::replace(shown.begin(), shown.end(), '\n', ' ');
      EXPECT_EQ(0u, shown.find(message + "  Exiting in ")) << shown;
      EXPECT_NE(std::string::npos, written.find("Vantrel25: " + message)) << written;
    } else {
      ASSERT_EQ(1u, prompter_.boxes.size());
      EXPECT_EQ(message, prompter_.boxes[0].message);
      EXPECT_EQ(c.caption, prompter_.boxes[0].caption);
      EXPECT_TRUE(prompter_.boxes[0].style & wxICON_ERROR);
      // (A refusal that cleans up keeps its record in the run log.)
      if (!c.cleaned_up) {
        EXPECT_NE(std::string::npos, written.find("Vantrel25: " + message)) << written;
      }
    }
    // Only a damaged installation is to be reinstalled.
    if (message.find("reinstall") == std::string::npos) {
      EXPECT_EQ(std::string::npos, written.find("reinstall"));
    }
    if (platform::IsRegularFile(database) && c.cleaned_up) {
      EXPECT_EQ("", controller::ReadAutostart());
      EXPECT_EQ("1\n", MaxRetry());  // back to its default
    } else {
      EXPECT_EQ(LeftValue(), controller::ReadAutostart());
    }
  }
}

// A database that cannot be opened tells nothing of its run: whether the
// start may be the machine's boot carrying on a run is told by this
// installation's restart value alone. With it the failure's box counts down
// and closes by itself (a box nobody answers would hold the boot for ever);
// without it, or with another installation's, it is the usual box.
TEST_F(AppStartupTest, AStartThatCannotOpenItsDatabaseCountsDownWhileARunMayGoOn) {
  struct Case {
    const char* name;
    std::string restart_value;  // "" for none
    bool counts_down;
  } cases[] = {
      {"no restart value", "", false},
      {"another installation's restart value", "\"/old/Vantrel25\"", false},
      {"this installation's restart value", LeftValue(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    if (!c.restart_value.empty()) {
      ASSERT_TRUE(controller::WriteAutostart(c.restart_value));
    }
    std::ofstream(installation_->database_path(), std::ios::trunc) << std::string(4096, 'x');
    prompter_.boxes.clear();
    prompter_.dialog_titles.clear();
    StderrCapture errors(StderrFile());
    EXPECT_FALSE(Start());
    errors.Stop();
    Finish();
    EXPECT_EQ(c.counts_down ? 0u : 1u, prompter_.boxes.size());
    EXPECT_EQ(c.counts_down ? std::vector<std::string>({"Fatal Error"}) : std::vector<std::string>(),
              prompter_.dialog_titles);
  }
}

TEST_F(AppStartupTest, AValueForTheProgramInOtherLetterCaseDoesNotRefuse) {
  std::string other_case = Program();
  for (char& c : other_case) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  platform::Registry registry(installation_->machine_root());
  ASSERT_TRUE(registry.SetValue(app::kCompatibilityLayersKey, other_case, platform::RegValue::String("~ XP")).ok());
  EXPECT_TRUE(Start());
  EXPECT_TRUE(prompter_.boxes.empty());
  ASSERT_NE(nullptr, app_->GetMainWindow());
  EXPECT_TRUE(app_->GetMainWindow()->IsShown());
}

// The run status found at start-up decides: a finished run is ended on the
// event loop's first pass (no window before); an interrupted one is resumed,
// with error 2018 only when the restart was not a planned reboot; one the
// user stopped goes on to its ending as the stop (2012).
TEST_F(AppStartupTest, StoredRunStatus) {
  struct Case {
    const char* status;
    bool ended;
    std::string error;         // error_number|error_message afterwards
    const char* status_after;  // while the resumed run waits for its start timer
  } cases[] = {
      {"completed", true, "0|", ""},
      {"unknown", false, "2018|", "unknown"},
      {"resume", false, "0|", "unknown"},
      {"canceled", false, "2012|", "canceled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Reinstall();
    Query("INSERT INTO project (id, name, iterations, scenario_list, energy_test, battery_test, valid, submitted, "
          "error_number) VALUES (4, 'Earlier', 1, 'CMP', 0, 0, 0, 0, 0);"
          "INSERT INTO settings (project_id, name, value, defvalue) SELECT 4, name, value, defvalue FROM settings "
          "WHERE project_id IS NULL;"
          // A completed run's end was stored with its report's mark; here its report is done.
          "INSERT INTO settings (project_id, name, value) VALUES (4, 'report_due', '0');"
          "UPDATE state SET value = '4' WHERE key = 'project_id';"
          "UPDATE state SET value = '" +
          std::string(c.status) + "' WHERE key = 'status';");
    ASSERT_TRUE(controller::WriteAutostart("\"/old/Vantrel25\""));
    ASSERT_TRUE(Start());
    EXPECT_EQ(4, app_->GetProjectId());
    ASSERT_NE(nullptr, app_->GetMainWindow());
    EXPECT_FALSE(app_->GetMainWindow()->IsShown());
    if (c.ended) {
      EXPECT_EQ(nullptr, app_->GetResultDialog());
      ASSERT_TRUE(harness_test::RunUntil([this] { return app_->GetResultDialog() != nullptr; }));
      EXPECT_TRUE(app_->GetMainWindow()->IsShown());
      EXPECT_EQ("Completed", app_->GetResultDialog()->StatusWord()->GetLabel());
      EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
      EXPECT_EQ("", controller::ReadAutostart());
    } else {
      // The controller waits for its start timer; the heads-up display shows.
      ASSERT_NE(nullptr, app_->GetStartTimer());
      EXPECT_TRUE(app_->GetStartTimer()->IsRunning());
      EXPECT_TRUE(app_->GetHud()->IsShown());
      EXPECT_EQ(std::string(c.status_after) + "\n", Query("SELECT value FROM state WHERE key = 'status';"));
      EXPECT_EQ("\"/old/Vantrel25\"", controller::ReadAutostart());
    }
    std::string error = Query("SELECT error_number, substr(ifnull(error_message, ''), 1, 0) FROM project WHERE id = 4;");
    EXPECT_EQ(c.error + "\n", error);
    if (c.error != "0|") {
      EXPECT_NE("\n", Query("SELECT ifnull(error_message, '') FROM project WHERE id = 4;"));
    }
    EXPECT_TRUE(prompter_.boxes.empty());
    Finish();
  }
}

TEST_F(AppStartupTest, ANewRunStartsFromTheRetryDefaultsThenTheCommandLine) {
  struct Case {
    const char* no_reboot;
    std::vector<std::string> arguments;
    std::string expected;  // max_retry|retry_wait|iteration_count|command_line|exit_application
    bool window_shown;
  } cases[] = {
      {"0", {}, "5|120|1||0", true},
      {"1", {}, "0|0|1||0", true},
      {"0", {"-i", "3", "-r", "2"}, "2|120|3|-i 3 -r 2 |0", true},
      {"1", {"-p", "Demo"}, "0|0|1|-p Demo |1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Reinstall();
    Query("UPDATE settings SET value = '9' WHERE project_id IS NULL AND name IN ('max_retry', 'retry_wait', "
          "'iteration_count');"
          "UPDATE settings SET value = '" +
          std::string(c.no_reboot) + "' WHERE project_id IS NULL AND name = 'no_reboot';");
    ASSERT_TRUE(Start(c.arguments));
    // A project on the command line starts the run on the next pass only.
    EXPECT_EQ(nullptr, app_->GetStartTimer());
    EXPECT_EQ(c.window_shown, app_->GetMainWindow()->IsShown());
    EXPECT_EQ(c.expected + "\n",
              Query("SELECT group_concat(value, '|') FROM (SELECT value FROM settings WHERE project_id IS NULL AND "
                    "name IN ('max_retry', 'retry_wait', 'iteration_count', 'command_line', 'exit_application') "
                    "ORDER BY CASE name WHEN 'max_retry' THEN 1 WHEN 'retry_wait' THEN 2 WHEN 'iteration_count' "
                    "THEN 3 WHEN 'command_line' THEN 4 ELSE 5 END);"));
    Finish();
  }
}

TEST_F(AppStartupTest, TheEnergyTestFollowsThePowerMeterSearch) {
  struct Case {
    bool meter;
    std::vector<std::string> arguments;
    std::string power_test;
  } cases[] = {
      {true, {}, "1"},
      {false, {}, "0"},
      {false, {"-j", "1"}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meter);
    Reinstall();
    if (c.meter) {
      const std::string folder = installation_->benchmark_dir() + "/PowerMeters";
      ASSERT_TRUE(platform::MakeDirectories(folder).ok());
      std::string plugin;
      ASSERT_TRUE(platform::ReadFile(testing_support::BinDir() + "/VantrelPowerMeter.so", &plugin).ok());
      ASSERT_TRUE(platform::WriteFileAtomically(folder + "/VantrelPowerMeter.so", plugin, 0755).ok());
    }
    ASSERT_TRUE(Start(c.arguments));
    EXPECT_EQ(c.power_test + "\n",
              Query("SELECT value FROM settings WHERE project_id IS NULL AND name = 'power_test';"));
    const std::string library =
        Query("SELECT value FROM settings WHERE project_id IS NULL AND name = 'power_meter_library';");
    EXPECT_EQ(c.meter, library.find("VantrelPowerMeter.so") != std::string::npos) << library;
    Finish();
  }
}

// A damaged database (random bytes over pages in its middle) is refused,
// naming the file, before anything is written into it: a box for the user
// at the screen, standard error alone for a command-line run.
TEST_F(AppStartupTest, ADamagedDatabaseIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> arguments;
    bool box;
  } cases[] = {
      {{}, true},
      {{"-p", "Night"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Reinstall();
    // The rows a run logged fill the middle of the file, away from the
    // schema; vacuumed, it has no free pages: the damage lands in used ones.
    Query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
          "INSERT INTO log (message) SELECT hex(randomblob(100)) FROM n; VACUUM;");
    const std::string database = installation_->database_path();
    const size_t size = testing_support::ReadTextFile(database).size();
    const std::string bytes = testing_support::OverwriteWithRandomBytes(database, size / 2, 4096);
    ASSERT_NE("ok\n", Query("PRAGMA integrity_check;"));
    prompter_.boxes.clear();
    StderrCapture errors(StderrFile());
    EXPECT_FALSE(Start(c.arguments));
    const std::string written = errors.Stop();
    EXPECT_NE(std::string::npos, written.find("DB file " + database + " is damaged (")) << written;
    ASSERT_EQ(c.box ? 1u : 0u, prompter_.boxes.size());
    if (c.box) {
      const std::string message = prompter_.boxes[0].message;
      EXPECT_EQ(0u, message.find("DB file " + database + " is damaged (")) << message;
      EXPECT_NE(std::string::npos, message.find("please reinstall benchmark")) << message;
      // One finding names the damage: the check's whole list can run to a
      // hundred lines.
      EXPECT_EQ(std::string::npos, message.find('\n')) << message;
      EXPECT_EQ("Fatal Error", prompter_.boxes[0].caption);
    }
    Finish();
    EXPECT_TRUE(bytes == testing_support::ReadTextFile(database)) << "the damaged database was written";
    EXPECT_FALSE(platform::IsRegularFile(database + "-journal"));
  }
}

// A start by the machine's autostart value that carries on a run begun from
// the command line has nobody at the screen either: a database it cannot
// write is reported on standard error, with no box to wait on; so is one
// whose run does not say how it was begun. A run begun from the window, or
// no run at all, still gets the box.
TEST_F(AppStartupTest, AStartCarryingOnACommandLineRunNeverWaitsForAClick) {
  struct Case {
    const char* what;
    std::string status;
    std::string exit_application;
    bool box;
  } cases[] = {
      {"run begun from the command line", "resume", "1", false},
      {"run begun from the command line, ended unplanned", "unknown", "1", false},
      {"run begun from the window", "resume", "0", true},
      // Nothing tells that anybody is at the screen.
      {"run whose choice is not in the database", "resume", "NULL", false},
      {"no run in progress", "newrun", "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reinstall();
    LeaveRunInProgress(c.status, c.exit_application);
    const std::string database = installation_->database_path();
    const std::string before = testing_support::ReadTextFile(database);
    prompter_.boxes.clear();
    {
      Immutable unwritable(database);
      ASSERT_TRUE(unwritable.made());
      StderrCapture errors(StderrFile());
      EXPECT_FALSE(Start());
      const std::string written = errors.Stop();
      EXPECT_NE(std::string::npos, written.find("Cannot write DB file " + database)) << written;
    }
    EXPECT_EQ(c.box ? 1u : 0u, prompter_.boxes.size());
    Finish();
    EXPECT_TRUE(before == testing_support::ReadTextFile(database)) << "the database changed";
    // The next boot still finds the run to carry on.
    EXPECT_EQ("\"/old/Vantrel25\"", controller::ReadAutostart());
  }
}

// Without the emulated machine nothing of a run can work: start-up refuses
// at once, naming the variable and what to set it to on standard error,
// with no box to wait on, and before it writes anything: the run log has
// no row more, and the database is as it was.
TEST_F(AppStartupTest, WithoutTheMachineStartUpRefusesAtOnceNamingIt) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool run_in_progress;  // begun from the command line
  } cases[] = {
      {"project on the command line", {"-p", "Night"}, false},
      {"carrying on a command-line run", {}, true},
      {"user at the screen", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reinstall();
    if (c.run_in_progress) LeaveRunInProgress("resume", "1");
    prompter_.boxes.clear();
    const std::string log_before = Query("SELECT count(*), ifnull(max(rowid), 0) FROM log;");
    const std::string database = installation_->database_path();
    const std::string before = testing_support::ReadTextFile(database);
    {
      ScopedEnv no_machine("VANTREL_MACHINE");
      StderrCapture errors(StderrFile());
      EXPECT_FALSE(Start(c.arguments));
      const std::string written = errors.Stop();
      EXPECT_NE(std::string::npos, written.find("Vantrel25: VANTREL_MACHINE is not set")) << written;
      EXPECT_NE(std::string::npos, written.find("set VANTREL_MACHINE to the emulated machine's folder")) << written;
    }
    EXPECT_TRUE(prompter_.boxes.empty());
    Finish();
    EXPECT_EQ(log_before, Query("SELECT count(*), ifnull(max(rowid), 0) FROM log;"));
    EXPECT_TRUE(before == testing_support::ReadTextFile(database)) << "the database changed";
    EXPECT_EQ("0\n", Query("SELECT count(*) FROM project WHERE name = 'Night' AND id <> 4;"));
  }
}

// One program at a time on an installation: while another process holds
// the installation's lock, a start refuses at once, says so on stderr, shows
// no box and writes nothing; once the lock is free, a start goes on.
TEST_F(AppStartupTest, AStartWhileAnotherHoldsTheInstallationRefusesAndWritesNothing) {
  LeaveRunTraces();
  const std::string database = installation_->database_path();
  const std::string before = testing_support::ReadTextFile(database);
  {
    // A second process, as the flock tool holds it.
    const std::string ready = installation_->dir() + "/held", release = installation_->dir() + "/release";
    std::thread holder([&] {
      testing_support::RunProcess({"flock", "-x", installation_->benchmark_dir() + "/Config", "sh", "-c",
                                   "touch '" + ready + "'; while [ ! -e '" + release + "' ]; do sleep 0.05; done"});
    });
    for (int i = 0; i < 600 && !platform::IsRegularFile(ready); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool held = platform::IsRegularFile(ready);
    StderrCapture errors(StderrFile());
    const bool started = held && Start();
    const std::string written = errors.Stop();
    testing_support::WriteTextFile(release, "");
    holder.join();
    ASSERT_TRUE(held) << "the flock tool did not take the lock";
    EXPECT_FALSE(started);
    EXPECT_NE(std::string::npos, written.find("Vantrel25: another instance of the program or a run tool is using "
                                              "the installation " + installation_->benchmark_dir()))
        << written;
    EXPECT_TRUE(prompter_.boxes.empty());
    Finish();
  }
  EXPECT_TRUE(before == testing_support::ReadTextFile(database)) << "the database changed";
  EXPECT_EQ(LeftValue(), controller::ReadAutostart());
  EXPECT_EQ("7\n", MaxRetry());
  // The lock is free again; a start's own goes with its end.
  EXPECT_TRUE(Start());
  Finish();
  EXPECT_TRUE(Start());
}

// A database another program holds locked is in use, not damaged: one line
// says so, and nothing asks to reinstall.
TEST_F(AppStartupTest, ALockedDatabaseIsSaidToBeInUse) {
  const std::string database = installation_->database_path();
  const std::string ready = installation_->dir() + "/locked", release = installation_->dir() + "/release";
  std::thread holder([&] {
    installation_->Sqlcipher("BEGIN EXCLUSIVE;\nSELECT count(*) FROM state;\n.system touch '" + ready +
                             "'\n.system sh -c 'while [ ! -e \"" + release + "\" ]; do sleep 0.05; done'\nCOMMIT;\n");
  });
  for (int i = 0; i < 600 && !platform::IsRegularFile(ready); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const bool locked = platform::IsRegularFile(ready);
  StderrCapture errors(StderrFile());
  const bool started = locked && Start();
  const std::string written = errors.Stop();
  testing_support::WriteTextFile(release, "");
  holder.join();
  ASSERT_TRUE(locked) << "the sqlcipher shell did not take the lock";
  EXPECT_FALSE(started);
  const std::string message = "DB file " + database + " is in use by another program";
  EXPECT_NE(std::string::npos, written.find("Vantrel25: " + message)) << written;
  EXPECT_EQ(std::string::npos, written.find("reinstall")) << written;
  ASSERT_EQ(1u, prompter_.boxes.size());
  EXPECT_EQ(0u, prompter_.boxes[0].message.find(message)) << prompter_.boxes[0].message;
  EXPECT_EQ(std::string::npos, prompter_.boxes[0].message.find('\n')) << prompter_.boxes[0].message;
}

}  // namespace
}  // namespace app_test
