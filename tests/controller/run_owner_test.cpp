// The one owner of a run's data: a new run prepared from the global
// settings, the run picked up at a start of the program by its stored
// status, and the run cleared at its end; read back with the sqlcipher
// shell. With them the rules it counts by and the restart value it writes.

#include "controller/run_owner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/autostart.h"
#include "controller/run_totals.h"
#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "sysconfig/apply_restore.h"
#include "sysconfig/tables.h"
#include "platform/process.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "installed_run_fixture.h"
#include "support/immutable_path.h"
#include "support/log_capture.h"
#include "support/machine_dump.h"
#include "support/test_installation.h"
#include "tools/installation_builder.h"

namespace controller_test {
namespace {

// The restart value as this installation's start writes it: a program of
// the running program's folder.
std::string OwnCommand() { return controller::AutostartCommand(platform::ProgramFolder(), "Vantrel25"); }

using RunOwnerTest = InstalledRunTest;

// The run state gets the start values a run begins from and nothing more:
// the keys the run writes later stay as the last clear-up left them.
TEST_F(RunOwnerTest, ANewRunIsPreparedFromTheGlobalSettings) {
  struct Case {
    const char* conditioning;
    const char* power_test;
    int passes;
    const char* first_iteration;
    const char* energy_test;
  } cases[] = {{"1", "0", 4, "0", "0"}, {"0", "1", 3, "1", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conditioning);
    Reinstall();
    ASSERT_EQ(0, core::Settings::SetValue("iteration_count", "3"));
    ASSERT_EQ(0, core::Settings::SetValue("conditioning_run", c.conditioning));
    ASSERT_EQ(0, core::Settings::SetValue("power_test", c.power_test));
    const int id = controller::PrepareNewRun("Demo run", {"PR"});
    ASSERT_EQ(1, id);
    EXPECT_EQ(std::string("Demo run|3|PR|") + c.energy_test + "|0|0\n",
              Query("SELECT name, iterations, scenario_list, energy_test, battery_test, error_number FROM project;"));
    const int scripts = std::stoi(Query("SELECT count(*) FROM scenario_script WHERE scenario_id = 1;"));
    ASSERT_GT(scripts, 0);
    EXPECT_EQ(std::to_string(c.passes * scripts) + "\n",
              Query("SELECT value FROM settings WHERE project_id = 1 AND name = 'total_scripts';"));
    EXPECT_EQ(Query("SELECT count(*) FROM settings WHERE project_id IS NULL;"),
              Query("SELECT count(*) FROM settings WHERE project_id = 1;"));
    EXPECT_EQ(Query("SELECT group_concat(id || ':' || status) FROM sysconfig WHERE project_id IS NULL;"),
              Query("SELECT group_concat(id || ':' || status) FROM sysconfig WHERE project_id = 1;"));
    // No boot journaled yet: the run was taken up after none.
    EXPECT_EQ(std::string("aggregation_id=NULL boots_seen=0 current_iteration=") + c.first_iteration +
                  " first_run=1 is_iteration=NULL last_checkpoint=NULL project_id=1 project_progress=0.000000 "
                  "reboot_count=NULL reboot_script_count=NULL restore_failures=NULL retry_count=NULL scenario_id=NULL "
                  "script_count=0 status=unknown\n",
              StateRows());
  }
}

TEST_F(RunOwnerTest, ARunWithoutScriptsCountsOneAndSaysSo) {
  testing_support::LogCapture log;
  const int id = controller::PrepareNewRun("Empty", {}, 0, "Caller::Tag");
  ASSERT_EQ(1, id);
  EXPECT_EQ(1, core::Settings::GetInt("total_scripts", id));
  EXPECT_TRUE(log.Has(wxLOG_Warning, "Caller::Tag: unable to get total number of scripts from aggregation file"));
}

// The stored status decides; a restart that was not a planned reboot puts
// error 2018 with its text on the project, a stop that was cut short 2012
// with its text, and every other run that goes on has the status "unknown"
// again.
TEST_F(RunOwnerTest, TheStoredStatusDecidesHowARunIsPickedUp) {
  struct Case {
    const char* stored;
    controller::RunStart start;
    int project_id;
    const char* error;   // error_number|error_message afterwards
    const char* status;  // afterwards
    bool autostart;      // the restart value stays (it exists only for a run)
  } cases[] = {
      {"newrun", controller::RunStart::kNewRun, -1, "0|", "newrun", false},
      {"completed", controller::RunStart::kFinished, 4, "0|", "completed", true},
      {"unknown", controller::RunStart::kResume, 4, "2018|Error - unexpected reboot", "unknown", true},
      {"not a status", controller::RunStart::kResume, 4, "2018|Error - unexpected reboot", "unknown", true},
      {"resume", controller::RunStart::kResume, 4, "0|", "unknown", true},
      // The user's stop was cut short: it stays a stop.
      {"canceled", controller::RunStart::kResume, 4, "2012|The benchmark run was cancelled by the user", "canceled",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Reinstall();
    // A completed run's end was stored with its report's mark; here its report is done.
    Query(std::string("INSERT INTO project (id, name, iterations, scenario_list) VALUES (4, 'Earlier', 1, 'CMP');"
                      "INSERT INTO settings (project_id, name, value) VALUES (4, 'report_due', '0');"
                      "UPDATE state SET value = '4' WHERE key = 'project_id';"
                      "UPDATE state SET value = '") +
          c.stored + "' WHERE key = 'status';");
    ASSERT_TRUE(controller::WriteAutostart(OwnCommand()));
    const controller::PickedUpRun picked = controller::PickUpRun();
    EXPECT_EQ(c.start, picked.start);
    EXPECT_TRUE(picked.end_stored);
    EXPECT_EQ(c.autostart, !controller::ReadAutostart().empty());
    EXPECT_EQ(c.project_id, picked.project_id);
    EXPECT_EQ(std::string(c.error) + "\n",
              Query("SELECT error_number, ifnull(error_message, '') FROM project WHERE id = 4;"));
    EXPECT_EQ(std::string(c.status) + "\n", Query("SELECT value FROM state WHERE key = 'status';"));
  }
}

TEST_F(RunOwnerTest, TheEndOfARunClearsItsStateButKeepsItsProject) {
  ASSERT_EQ(0, core::Settings::SetValue("max_retry", "7"));
  const int id = controller::PrepareNewRun("Kept", {"PR"});
  ASSERT_EQ(1, id);
  ASSERT_TRUE(controller::WriteAutostart(OwnCommand()));
  Query("UPDATE sysconfig SET status = 1 - status WHERE project_id IS NULL;");
  const std::string defaults_before = Query("SELECT group_concat(id || ':' || status) FROM sysconfig "
                                            "WHERE project_id = 1;");

  controller::ResetRunState();
  EXPECT_EQ("", controller::ReadAutostart());
  EXPECT_EQ("aggregation_id=NULL boots_seen=NULL current_iteration=NULL first_run=NULL is_iteration=NULL "
            "last_checkpoint=NULL "
            "project_id=NULL project_progress=NULL reboot_count=NULL reboot_script_count=NULL "
            "restore_failures=NULL retry_count=NULL scenario_id=NULL script_count=NULL status=newrun\n",
            StateRows());
  EXPECT_EQ("1\n", Query("SELECT value FROM settings WHERE project_id IS NULL AND name = 'max_retry';"));
  EXPECT_EQ("7\n", Query("SELECT value FROM settings WHERE project_id = 1 AND name = 'max_retry';"));
  // The templates' status follows their priority again; the project's copy stays.
  EXPECT_EQ("0\n", Query("SELECT count(*) FROM sysconfig WHERE project_id IS NULL AND status <> "
                         "(CASE WHEN priority IN ('Required', 'Recommended') THEN 1 ELSE 0 END);"));
  EXPECT_EQ(defaults_before, Query("SELECT group_concat(id || ':' || status) FROM sysconfig WHERE project_id = 1;"));
  EXPECT_EQ("Kept\n", Query("SELECT name FROM project WHERE id = 1;"));
}

// The end of a run puts the machine's configuration back from what was saved
// before the change, whether or not the run's plan got to its restore rows,
// and the restart value goes only once the machine is back: a restore that
// fails keeps the run and the value, so that the next start ends the run
// again and puts back what is left.
TEST_F(RunOwnerTest, TheEndOfARunPutsTheMachineBackBeforeTheRestartValueGoes) {
  struct Case {
    const char* name;
    const char* restore_sysconfig;  // the project's setting; nullptr: its row is gone
    bool service_gone;              // the restore of one item fails
    bool machine_back;
  };
  const Case cases[] = {
      {"restored", "1", false, true},
      {"kept as the run was told", "0", false, false},
      {"the setting missing chose nothing", nullptr, false, true},
      {"a restore fails", "1", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    const std::string before = testing_support::DumpMachine(installation_->machine_root());
    ASSERT_EQ(1, controller::PrepareNewRun("Configured", {"PR"}));
    if (c.restore_sysconfig != nullptr) {
      ASSERT_EQ(0, core::Settings::SetValue("restore_sysconfig", c.restore_sysconfig, 1));
    } else {
      ASSERT_EQ(0, core::ExecuteSql("DELETE FROM settings WHERE project_id = 1 AND name = 'restore_sysconfig'"));
    }
    ASSERT_TRUE(controller::WriteAutostart(OwnCommand()));
    ASSERT_TRUE(sysconfig::SystemConfigApp().Apply(1));
    const std::string applied = testing_support::DumpMachine(installation_->machine_root());
    ASSERT_NE(before, applied);
    const std::string services = installation_->machine_root() + "/services/services";
    const std::string applied_services = testing_support::ReadTextFile(services);
    if (c.service_gone) {
      std::string text = applied_services;
      const size_t at = text.find("service\twuauserv");
      ASSERT_NE(std::string::npos, at);
      text.erase(at, text.find('\n', at) - at + 1);
      testing_support::WriteTextFile(services, text);
    }

    controller::ResetRunState();
    const std::string after = testing_support::DumpMachine(installation_->machine_root());
    if (c.machine_back) {
      EXPECT_EQ(before, after);
    }
    if (!c.machine_back && !c.service_gone) {
      EXPECT_NE(before, after);
      EXPECT_EQ(applied_services, testing_support::ReadTextFile(services));
    }
    if (!c.service_gone) {
      EXPECT_EQ("", controller::ReadAutostart());
      EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
      continue;
    }
    EXPECT_NE("", controller::ReadAutostart());
    EXPECT_EQ("1\n", Query("SELECT value FROM state WHERE key = 'project_id';"));
    EXPECT_NE("0\n", Query("SELECT count(*) FROM sysconfig_services WHERE orig_startup_type IS NOT NULL;"));
    // The service is there again at the next start: the run's end puts it back.
    testing_support::WriteTextFile(services, applied_services);
    controller::ResetRunState();
    EXPECT_EQ(before, testing_support::DumpMachine(installation_->machine_root()));
    EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
  }
}

// Prepares a run whose configuration is applied, with the restart value
// written; the machine as it was before, as the run's start left it (with
// the restart value), and its services file.
struct AppliedRun {
  std::string machine_before;
  std::string machine_started;
  std::string services_path;
  std::string services_before;
};

AppliedRun ApplyARun(const testing_support::TestInstallation& installation) {
  AppliedRun run;
  run.machine_before = testing_support::DumpMachine(installation.machine_root());
  run.services_path = installation.machine_root() + "/services/services";
  run.services_before = testing_support::ReadTextFile(run.services_path);
  EXPECT_EQ(1, controller::PrepareNewRun("Configured", {"PR"}));
  EXPECT_EQ(0, core::Settings::SetValue("restore_sysconfig", "1", 1));
  EXPECT_TRUE(controller::WriteAutostart(OwnCommand()));
  run.machine_started = testing_support::DumpMachine(installation.machine_root());
  EXPECT_TRUE(sysconfig::SystemConfigApp().Apply(1));
  EXPECT_NE(run.machine_started, testing_support::DumpMachine(installation.machine_root()));
  return run;
}

// The update service is uninstalled while the run goes: its item can never
// be put back. The end of the run keeps the run once; the next start's end
// fails again and gives the item up: the rest of the machine is back, the
// project names the item (keeping an earlier error's number), standard error
// says it, the restart value goes and a later start is a new run. A run
// validated before its end gave up counts for nothing.
TEST_F(RunOwnerTest, AnItemThatCannotBePutBackIsGivenUpAtTheNextStart) {
  const std::string kGivenUp =
      "Error occurred while restoring system configuration: DisableWindowsUpdate (Keep Windows Update from "
      "starting) could not be put back";
  struct Case {
    int error;  // the project's error when the run ended
    const char* message;
    std::string outcome;  // error_number|error_message afterwards
  };
  const Case cases[] = {
      {0, "", "1033|" + kGivenUp},
      {1033, "Error occurred while restoring system configuration", "1033|" + kGivenUp},
      {2012, "The benchmark run was cancelled by the user",
       "2012|The benchmark run was cancelled by the user; " + kGivenUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Reinstall();
    const AppliedRun applied = ApplyARun(*installation_);
    ASSERT_EQ(0, core::Project::SetError(1, c.error, c.message));
    ASSERT_EQ(0, core::Project::SetValid(1, c.error == 0));
    ASSERT_EQ(0, core::RunState::SaveStatus(core::kStatusCompleted));
    std::string services = testing_support::ReadTextFile(applied.services_path);
    const size_t at = services.find("service\twuauserv");
    ASSERT_NE(std::string::npos, at);
    services.erase(at, services.find('\n', at) - at + 1);
    testing_support::WriteTextFile(applied.services_path, services);

    controller::ResetRunState();
    EXPECT_NE("", controller::ReadAutostart());
    EXPECT_EQ("completed|1\n", Query("SELECT (SELECT value FROM state WHERE key = 'status'), "
                                     "(SELECT value FROM state WHERE key = 'restore_failures');"));
    EXPECT_EQ(std::to_string(c.error) + "|" + c.message + "\n",
              Query("SELECT error_number, ifnull(error_message, '') FROM project WHERE id = 1;"));

    ::testing::internal::CaptureStderr();
    controller::ResetRunState();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, errors.find(kGivenUp)) << errors;
    EXPECT_EQ(c.outcome + "|0\n",
              Query("SELECT error_number, ifnull(error_message, ''), valid FROM project WHERE id = 1;"));
    EXPECT_EQ("", controller::ReadAutostart());
    EXPECT_EQ("newrun|NULL\n", Query("SELECT (SELECT value FROM state WHERE key = 'status'), "
                                     "(SELECT ifnull(value, 'NULL') FROM state WHERE key = 'restore_failures');"));
    EXPECT_EQ("0\n", Query("SELECT count(*) FROM sysconfig_services WHERE orig_startup_type IS NOT NULL;"));
    // Everything but the vanished service is as it was.
    testing_support::WriteTextFile(applied.services_path, applied.services_before);
    EXPECT_EQ(applied.machine_before, testing_support::DumpMachine(installation_->machine_root()));
    EXPECT_EQ(controller::RunStart::kNewRun, controller::PickUpRun().start);
  }
}

// The bound on the tries holds whatever fails: an end that cannot count its
// failed restore gives up at once (an uncounted failure would have every
// later start try as if for the first time), and one whose restart value
// the registry keeps names it among what it gives up.
struct GiveUpCase {
  const char* name;
  bool service_gone;      // an item that cannot be put back
  bool count_refused;     // the database refuses the failure count
  bool registry_frozen;   // the hive refuses every write
  const char* named;      // in the project's text
};

class RunOwnerGiveUpTest : public RunOwnerTest, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(RunOwnerGiveUpTest, AnEndThatCannotCountOrRemoveTheRestartValueGivesUpAtOnce) {
  const GiveUpCase& c = GetParam();
  if (c.registry_frozen && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can make the registry's hive refuse its replacement";
  }
  const AppliedRun applied = ApplyARun(*installation_);
  ASSERT_EQ(0, core::RunState::SaveStatus(core::kStatusCompleted));
  if (c.service_gone) {
    std::string services = testing_support::ReadTextFile(applied.services_path);
    const size_t at = services.find("service\twuauserv");
    ASSERT_NE(std::string::npos, at);
    services.erase(at, services.find('\n', at) - at + 1);
    testing_support::WriteTextFile(applied.services_path, services);
  }
  if (c.count_refused) {
    ASSERT_EQ(0, core::ExecuteSql("CREATE TRIGGER refuse BEFORE UPDATE ON state WHEN NEW.key = 'restore_failures' "
                                  "AND NEW.value IS NOT NULL BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
  }
  std::unique_ptr<testing_support::Immutable> frozen;
  if (c.registry_frozen) {
    // Put back first, so that only the restart value is left to remove.
    ASSERT_FALSE(sysconfig::SystemConfigApp().RestoreItems(1).Any());
    ASSERT_EQ(0, sysconfig::ResetSysconfigState());
    frozen = std::make_unique<testing_support::Immutable>(installation_->machine_root() +
                                                          "/registry/HKEY_LOCAL_MACHINE.reg");
    ASSERT_TRUE(frozen->made());
  }

  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(controller::ResetRunState());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, errors.find(c.named)) << errors;
  const std::string outcome = Query("SELECT error_number, ifnull(error_message, '') FROM project WHERE id = 1;");
  EXPECT_EQ("1033|", outcome.substr(0, 5));
  EXPECT_NE(std::string::npos, outcome.find(c.named)) << outcome;
  EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
  EXPECT_EQ(c.registry_frozen, !controller::ReadAutostart().empty());
  frozen.reset();
  // The next start finds no run: a value left behind goes.
  EXPECT_EQ(controller::RunStart::kNewRun, controller::PickUpRun().start);
  EXPECT_EQ("", controller::ReadAutostart());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunOwnerGiveUpTest,
    ::testing::Values(GiveUpCase{"uncounted", true, true, false,
                                 "DisableWindowsUpdate (Keep Windows Update from starting)"},
                      GiveUpCase{"restart_value_kept", false, false, true, "the autostart value StartVantrel"}),
    [](const ::testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

// What to put back cannot be read at the end of the run (the run state, the
// items, their entries, the list of decrypted files): that is a failure,
// never "nothing to put back". (A restore setting that cannot be read chose
// nothing: the machine goes back, as the end-of-run table shows.) The run
// and the restart value stay; once the database reads again, the next end
// puts the machine back and clears the run.
TEST_F(RunOwnerTest, AReadThatFailsAtTheEndKeepsTheRun) {
  struct Case {
    const char* table;            // made unreadable
    const char* counted;          // restore_failures afterwards
    bool configuration_restored;  // by the failed end already
  };
  const Case cases[] = {
      {"state", "NULL", false},
      {"sysconfig", "1", false},
      {"sysconfig_services", "1", false},
      {"sysconfig_state", "1", false},
      {"scenario_encrypt", "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Reinstall();
    const AppliedRun applied = ApplyARun(*installation_);
    const std::string table = c.table;
    ASSERT_EQ(0, core::ExecuteSql("ALTER TABLE " + table + " RENAME TO hidden_" + table));

    controller::ResetRunState();
    ASSERT_EQ(0, core::ExecuteSql("ALTER TABLE hidden_" + table + " RENAME TO " + table));
    EXPECT_NE("", controller::ReadAutostart());
    EXPECT_EQ(std::string("unknown|1|") + c.counted + "\n",
              Query("SELECT (SELECT value FROM state WHERE key = 'status'), "
                    "(SELECT value FROM state WHERE key = 'project_id'), "
                    "(SELECT ifnull(value, 'NULL') FROM state WHERE key = 'restore_failures');"));
    EXPECT_EQ(c.configuration_restored,
              applied.machine_started == testing_support::DumpMachine(installation_->machine_root()));

    controller::ResetRunState();
    EXPECT_EQ("", controller::ReadAutostart());
    EXPECT_EQ(applied.machine_before, testing_support::DumpMachine(installation_->machine_root()));
    EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
  }
}

TEST(RunRulesTest, ScriptTotals) {
  struct Case {
    bool conditioning;
    int iterations;
    std::vector<int> scripts;
    int expected;
  } cases[] = {
      {true, 3, {4, 6}, 40},  {false, 3, {4, 6}, 30}, {true, 1, {3}, 6},       {false, 0, {3}, 0},
      {true, 3, {}, 0},       {true, 3, {0, -1}, 0},  {false, -2, {4}, 0},
      // A count that would not fit an int is no count.
      {false, 2000000000, {4}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, controller::TotalScriptRuns(c.conditioning, c.iterations, c.scripts))
        << c.conditioning << " " << c.iterations;
  }
}

// A value is this installation's when it starts one program of the running
// program's folder, however the path is spelled or linked; anything else,
// also a sibling folder whose name begins alike, is another's. Without a
// folder to compare with, whose it is cannot be told.
TEST(AutostartTest, AValueIsThisInstallationsOnlyWhenItStartsAProgramOfItsFolder) {
  using controller::AutostartOwner;
  testing_support::TempDir temp;
  const std::string folder = temp.path() + "/Vantrel 25";
  ASSERT_TRUE(platform::MakeDirectories(folder + "/sub").ok());
  testing_support::WriteTextFile(folder + "/Vantrel25", "");
  ASSERT_EQ(0, ::symlink((folder + "/Vantrel25").c_str(), (temp.path() + "/linked").c_str()));
  ASSERT_EQ(0, ::symlink(folder.c_str(), (temp.path() + "/folder-link").c_str()));
  struct Case {
    std::string command;
    std::string program_folder;
    AutostartOwner owner;
  };
  const Case cases[] = {
      {controller::AutostartCommand(folder, "Vantrel25"), folder, AutostartOwner::kThisInstallation},
      {controller::AutostartCommand(folder, "vantrel-run-scenario"), folder, AutostartOwner::kThisInstallation},
      {"\"" + folder + "/sub/../Vantrel25\"", folder, AutostartOwner::kThisInstallation},
      {"\"" + temp.path() + "/linked\"", folder, AutostartOwner::kThisInstallation},
      {controller::AutostartCommand(folder, "Vantrel25"), temp.path() + "/folder-link",
       AutostartOwner::kThisInstallation},
      {controller::AutostartCommand(temp.path() + "/Other", "Vantrel25"), folder, AutostartOwner::kAnother},
      {controller::AutostartCommand(folder + " Old", "Vantrel25"), folder, AutostartOwner::kAnother},
      {controller::AutostartCommand(folder + "/sub", "Vantrel25"), folder, AutostartOwner::kAnother},
      {controller::AutostartCommand(folder, "Vantrel25") + " -p Night", folder, AutostartOwner::kAnother},
      {"Vantrel25", folder, AutostartOwner::kAnother},
      {"", folder, AutostartOwner::kAnother},
      {controller::AutostartCommand(folder, "Vantrel25"), "", AutostartOwner::kUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.owner, controller::OwnerOfAutostartCommand(c.command, c.program_folder))
        << c.command << " in " << c.program_folder;
  }
}

// A start, and an end (a window closed, a start refused), with no run
// remove a value this installation left behind, and keep one of another
// installation (its run resumes through it) or one of a type this
// installation never writes.
TEST_F(RunOwnerTest, AStartOrAnEndWithNoRunRemovesOnlyThisInstallationsLeftValue) {
  struct Case {
    const char* name;
    platform::RegValue value;
    bool stays;
  };
  const Case cases[] = {
      {"this installation's", platform::RegValue::String(OwnCommand()), false},
      {"another installation's",
       platform::RegValue::String(controller::AutostartCommand(installation_->dir() + "/Other", "Vantrel25")), true},
      {"not a text", platform::RegValue::Dword(1), true},
  };
  platform::Registry registry(installation_->machine_root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(registry.SetValue(controller::kRunKey, controller::kAutostartValueName, c.value).ok());
    testing_support::LogCapture log;
    EXPECT_EQ(controller::RunStart::kNewRun, controller::PickUpRun().start);
    platform::RegValue left;
    EXPECT_EQ(c.stays, registry.GetValue(controller::kRunKey, controller::kAutostartValueName, &left).ok());
    ASSERT_TRUE(registry.SetValue(controller::kRunKey, controller::kAutostartValueName, c.value).ok());
    EXPECT_TRUE(controller::ResetRunState());
    EXPECT_EQ(c.stays, registry.GetValue(controller::kRunKey, controller::kAutostartValueName, &left).ok());
    EXPECT_FALSE(log.HasAny(wxLOG_Error));
  }
}

// A value whose program cannot be told this installation's or another's
// (its path runs through a loop of links) stays, and the end names it for
// what happened, not as a registry that could not be written.
TEST_F(RunOwnerTest, ARestartValueWhoseOwnerCannotBeToldIsNamedForWhatHappened) {
  const std::string loop = installation_->dir() + "/loop";
  ASSERT_EQ(0, ::symlink(loop.c_str(), loop.c_str()));
  const platform::RegValue value = platform::RegValue::String("\"" + loop + "/Vantrel25\"");
  platform::Registry registry(installation_->machine_root());
  ASSERT_TRUE(registry.SetValue(controller::kRunKey, controller::kAutostartValueName, value).ok());
  testing_support::LogCapture log;
  controller::ResetRunState();
  EXPECT_TRUE(log.Has(wxLOG_Error, "the autostart value StartVantrel (left in place: whether \"" + loop +
                                       "/Vantrel25\" starts this installation's program could not be told)"));
  EXPECT_FALSE(log.Has(wxLOG_Error, "registry could not be written"));
  platform::RegValue left;
  EXPECT_TRUE(registry.GetValue(controller::kRunKey, controller::kAutostartValueName, &left).ok());
}

TEST(AutostartTest, TheValueIsOneQuotedProgramPath) {
  const std::string command = controller::AutostartCommand("/opt/My Programs/Vantrel 25", "Vantrel25");
  EXPECT_EQ("\"/opt/My Programs/Vantrel 25/Vantrel25\"", command);
  // How the boot splits it: one argument, blanks kept.
  EXPECT_EQ(std::vector<std::string>{"/opt/My Programs/Vantrel 25/Vantrel25"}, platform::SplitCommandLine(command));
}

}  // namespace
}  // namespace controller_test
