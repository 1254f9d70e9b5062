// The end of a run as the program and the run tool both handle it: cleared
// when its end was stored, kept (the machine put back all the same) when
// not, and the outcome read afterwards with the end's own failures in it.
// A start that finds a run state naming no project ends it as one not
// stored. Read back with the sqlcipher shell and the machine's dump.

#include "controller/run_end.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "controller/autostart.h"
#include "controller/run_owner.h"
#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/texts/message_codes.h"
#include "installed_run_fixture.h"
#include "support/immutable_path.h"
#include "support/machine_dump.h"
#include "support/test_installation.h"
#include "sysconfig/apply_restore.h"
#include "sysconfig/tables.h"
#include "tools/installation_builder.h"

namespace controller_test {
namespace {

class RunEndTest : public InstalledRunTest {
 protected:
  // A run of project 1 whose configuration is applied and whose restart
  // value is written, its status "completed"; the machine as it was before.
  std::string ApplyARun() {
    const std::string before = Machine();
    EXPECT_EQ(1, controller::PrepareNewRun("Configured", {"PR"}));
    EXPECT_EQ(0, core::Settings::SetValue("restore_sysconfig", "1", 1));
    EXPECT_TRUE(controller::WriteAutostart(controller::AutostartCommand("/opt/x", "Vantrel25")));
    EXPECT_TRUE(sysconfig::SystemConfigApp().Apply(1));
    EXPECT_NE(before, Machine());
    EXPECT_EQ(0, core::RunState::SaveStatus(core::kStatusCompleted));
    return before;
  }
  // The update service is uninstalled while the run goes: its item can
  // never be put back. The services file as it was.
  std::string UninstallTheUpdateService() {
    const std::string path = installation_->machine_root() + "/services/services";
    const std::string applied = testing_support::ReadTextFile(path);
    std::string services = applied;
    const size_t at = services.find("service\twuauserv");
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos) services.erase(at, services.find('\n', at) - at + 1);
    testing_support::WriteTextFile(path, services);
    return applied;
  }
};

constexpr const char* kNotStored =
    "The run's end could not be stored in the database: the next start of the program ends the run";
constexpr const char* kNotCleared = "The run could not be cleared: the next start of the program ends it again";
constexpr const char* kNotPutBack =
    "What the run changed on the machine could not all be put back (the log names it): the next start of the "
    "program tries again";

// One decision for every end: what is cleared or kept, what the machine and
// the restart value are afterwards, and the outcome the caller shows.
TEST_F(RunEndTest, TheEndClearsOrKeepsTheRunAndSaysWhatFailed) {
  struct Case {
    const char* name;
    bool end_stored;
    int error;              // the project's error when the run ended
    bool service_gone;      // the machine cannot be put back
    bool project_gone;      // the run state names a project the database does not hold
    bool cleared;
    bool put_back;
    int outcome;
    std::string text;
  };
  const std::string failed = "the workload failed";
  const Case cases[] = {
      {"stored", true, 0, false, false, true, true, 0, ""},
      {"stored, the run failed", true, 1012, false, false, true, true, 1012, failed},
      {"stored, the machine not put back", true, 0, true, false, false, false, core::status::kUnknownControllerError,
       kNotCleared},
      {"not stored", false, 0, false, false, false, true, core::status::kUnknownControllerError, kNotStored},
      {"not stored, the run failed", false, 1012, false, false, false, true, 1012, failed},
      {"not stored, the machine not put back", false, 0, true, false, false, false,
       core::status::kUnknownControllerError, std::string(kNotStored) + "; " + kNotPutBack},
      {"not stored, the run failed, the machine not put back", false, 1012, true, false, false, false, 1012,
       failed + "; " + kNotPutBack},
      {"not stored, no such project", false, 0, false, true, false, true, core::status::kUnknownControllerError,
       "The run's project (999) is not in the database: how the run ended is not known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    const std::string before = ApplyARun();
    if (c.error != 0) {
      ASSERT_EQ(0, core::Project::SetError(1, c.error, failed));
    }
    if (c.service_gone) UninstallTheUpdateService();
    int project = 1;
    if (c.project_gone) {
      // The run ended well; then only the run state is edited.
      ASSERT_TRUE(controller::ResetRunState());
      ASSERT_EQ(before, Machine());
      project = 999;
      core::RunState run;
      run.project_id = project;
      run.status = core::kStatusCompleted;
      ASSERT_EQ(0, run.Save({core::RunState::Key::kProjectId, core::RunState::Key::kStatus}));
    }
    const std::string state_before = StateRows();

    const controller::RunEndOutcome outcome = controller::EndRunAndReadOutcome(project, c.end_stored);
    EXPECT_EQ(c.cleared, outcome.cleared);
    EXPECT_EQ(c.put_back, outcome.put_back);
    EXPECT_EQ(c.outcome, outcome.error_number);
    EXPECT_EQ(c.text, outcome.text);
    // The judge of what the database holds: the shell.
    if (c.cleared) {
      EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
    } else if (!c.end_stored) {
      EXPECT_EQ(state_before, StateRows());
    } else {
      EXPECT_EQ("completed|1\n", Query("SELECT (SELECT value FROM state WHERE key = 'status'), "
                                       "(SELECT value FROM state WHERE key = 'restore_failures');"));
    }
    if (!c.project_gone) {
      EXPECT_EQ(std::to_string(c.error) + "|" + (c.error != 0 ? failed : "") + "\n",
                Query("SELECT error_number, ifnull(error_message, '') FROM project WHERE id = 1;"));
    }
    EXPECT_EQ(0, core::Project::GetErrorNumber(999));
    EXPECT_EQ("0\n", Query("SELECT count(*) FROM project WHERE id = 999;"));
    // The restart value goes with a run cleared; a run kept keeps it, so
    // that the next boot is the start that ends it (where the run whose
    // project is gone was cleared before, the value went with it, and no
    // command is given here to write it again).
    EXPECT_EQ(c.cleared || c.project_gone, controller::ReadAutostart().empty());
    if (c.put_back) {
      if (!c.cleared) {
        EXPECT_TRUE(controller::RemoveAutostart());
      }
      EXPECT_EQ(before, Machine());
    }
  }
}

// A run kept for the next start keeps the machine's restart value, so that
// the next boot is that start: a value there stays, one missing is written
// with the caller's command, and one that cannot be written (the hive
// refuses it) is said, the run kept all the same.
TEST_F(RunEndTest, AKeptRunKeepsItsRestartValue) {
  struct Case {
    const char* name;
    bool value_there;
    const char* command;  // the caller's restart command
    bool hive_frozen;
    std::string kept;     // the value afterwards
    const char* said;     // in the outcome's text ("": nothing)
  };
  const std::string there = controller::AutostartCommand("/opt/x", "Vantrel25");
  const std::string mine = controller::AutostartCommand("/opt/mine", "Vantrel25");
  const Case cases[] = {
      {"the value is there", true, "", false, there, ""},
      {"the value is missing", false, mine.c_str(), false, mine, ""},
      // A caller no boot starts (a tool) writes none.
      {"the value is missing, no command", false, "", false, "", ""},
      {"the value is missing, the hive refuses it", false, mine.c_str(), true, "",
       "The restart value StartVantrel could not be kept (the machine's registry could not be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hive_frozen && ::geteuid() != 0) {
      std::printf("skipped (only root can make the registry's hive refuse its replacement): %s\n", c.name);
      continue;
    }
    Reinstall();
    ApplyARun();
    // The machine is put back first, so that only the restart value is at
    // stake; then the value is there, or not.
    ASSERT_FALSE(sysconfig::SystemConfigApp().RestoreItems(1).Any());
    ASSERT_EQ(0, sysconfig::ResetSysconfigState());
    if (!c.value_there) ASSERT_TRUE(controller::RemoveAutostart());
    std::unique_ptr<testing_support::Immutable> frozen;
    if (c.hive_frozen) {
      frozen = std::make_unique<testing_support::Immutable>(installation_->machine_root() +
                                                            "/registry/HKEY_LOCAL_MACHINE.reg");
      ASSERT_TRUE(frozen->made());
    }
    const std::string state_before = StateRows();

    const controller::RunEndOutcome outcome = controller::EndRunAndReadOutcome(1, false, c.command);
    frozen.reset();
    EXPECT_FALSE(outcome.cleared);
    EXPECT_TRUE(outcome.put_back);
    EXPECT_EQ(core::status::kUnknownControllerError, outcome.error_number);
    if (*c.said != '\0') {
      EXPECT_NE(std::string::npos, outcome.text.find(c.said)) << outcome.text;
    } else {
      EXPECT_EQ(std::string::npos, outcome.text.find("restart value")) << outcome.text;
    }
    EXPECT_EQ(c.kept, controller::ReadAutostart());
    EXPECT_EQ(state_before, StateRows());
  }
}

// A start that finds a run whose end was never stored, and never will be
// (no project id, a project the database does not hold, a stop or a
// battery run's threshold that stores no report mark), ends it once, as
// failed where nothing said otherwise: the machine put back, the restart
// value gone, the run state cleared. A read that fails is no such run: it
// is kept, nothing written, for a start that can read.
TEST_F(RunEndTest, ARunWithoutAStoredEndIsEndedOnceAndAFailedReadKeepsIt) {
  constexpr const char* kNoProject = "The run's project (999) is not in the database: how the run ended is not known";
  constexpr const char* kNoEnd =
      "The last run did not end as it should: the run stopped without storing its end (a stop, or a battery run at "
      "its threshold); it is ended as failed";
  struct Case {
    const char* name;
    bool put_back_first;  // the machine was put back before the run state lost its project
    const char* edit;     // what the database holds at the start, after a run of project 1
    const char* repair;   // undone after the start read it
    bool cleared;
    int outcome;
    std::string text;
  };
  const Case cases[] = {
      {"completed, no such project", true, "UPDATE state SET value = '999' WHERE key = 'project_id';", "", true,
       core::status::kUnknownControllerError, kNoProject},
      {"going, no such project", true,
       "UPDATE state SET value = '999' WHERE key = 'project_id'; UPDATE state SET value = 'resume' WHERE key = "
       "'status';",
       "", true, core::status::kUnknownControllerError, kNoProject},
      {"cancelled, no such project", true,
       "UPDATE state SET value = '999' WHERE key = 'project_id'; UPDATE state SET value = 'canceled' WHERE key = "
       "'status';",
       "", true, core::status::kUnknownControllerError, kNoProject},
      {"completed, no project id (a reset half done)", true, "UPDATE state SET value = NULL WHERE key <> 'status';", "",
       true, core::status::kUnknownControllerError,
       "The run's project (-1) is not in the database: how the run ended is not known"},
      {"completed, no report mark (a stop, a battery's threshold)", false, "", "", true,
       core::status::kUnknownControllerError, kNoEnd},
      {"completed, no report mark, stopped by the user", false,
       "UPDATE project SET error_number = 2012, error_message = 'stopped' WHERE id = 1;", "", true, 2012,
       std::string("stopped; ") + kNoEnd},
      {"completed, a mark of no known value", false,
       "INSERT INTO settings (project_id, name, value) VALUES (1, 'report_due', 'yes');", "", true,
       core::status::kUnknownControllerError, kNoEnd},
      {"the report mark cannot be read", false, "ALTER TABLE settings RENAME TO settings_away;",
       "ALTER TABLE settings_away RENAME TO settings;", false, core::status::kUnknownControllerError,
       "The run's end could not be stored in the database: the next start of the program ends the run"},
      {"the project cannot be read", false, "ALTER TABLE project RENAME TO project_away;",
       "ALTER TABLE project_away RENAME TO project;", false, core::status::kUnknownControllerError,
       "The run's end could not be stored in the database: the next start of the program ends the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    const std::string before = ApplyARun();
    if (c.put_back_first) {
      // The end put the machine back and cleared the run; then the run
      // state is edited (or was half reset) into one naming no project.
      ASSERT_TRUE(controller::ResetRunState());
      ASSERT_EQ(before, Machine());
      Query("UPDATE state SET value = '1' WHERE key = 'project_id'; UPDATE state SET value = 'completed' WHERE key "
            "= 'status';");
      ASSERT_TRUE(controller::WriteAutostart(controller::AutostartCommand("/opt/x", "Vantrel25")));
    }
    const std::string projects_before = Query("SELECT count(*) FROM project;");
    Query(c.edit);
    const std::string state_before = StateRows();

    const controller::PickedUpRun picked = controller::PickUpRun();
    EXPECT_EQ(controller::RunStart::kFinished, picked.start);
    EXPECT_EQ(c.cleared, picked.end_stored);
    if (*c.repair != '\0') Query(c.repair);
    const controller::RunEndOutcome outcome = controller::EndRunAndReadOutcome(picked.project_id, picked.end_stored);
    EXPECT_EQ(c.cleared, outcome.cleared);
    EXPECT_TRUE(outcome.put_back);
    EXPECT_EQ(c.outcome, outcome.error_number);
    EXPECT_EQ(c.text, outcome.text);
    EXPECT_EQ(c.cleared ? "newrun\n" : "completed\n", Query("SELECT value FROM state WHERE key = 'status';"));
    if (!c.cleared) {
      EXPECT_EQ(state_before, StateRows());
    }
    EXPECT_EQ(projects_before, Query("SELECT count(*) FROM project;"));
    EXPECT_EQ("0\n", Query("SELECT count(*) FROM project WHERE id = 999;"));
    // A run kept keeps its restart value: the next boot ends it.
    EXPECT_EQ(c.cleared, controller::ReadAutostart().empty());
    if (!c.cleared) {
      EXPECT_TRUE(controller::RemoveAutostart());
    }
    EXPECT_EQ(before, Machine());
    // Once only: the next start finds no run.
    if (c.cleared) {
      EXPECT_EQ(controller::RunStart::kNewRun, controller::PickUpRun().start);
    }
  }
}

}  // namespace
}  // namespace controller_test
