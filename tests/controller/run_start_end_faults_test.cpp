// A run's start and end where the database refuses them: a run is made
// whole or not at all; an end the database refused is noted beside it, and
// the next start tells it from a run cut short, as the end's outcome said
// it would; a run ended without its end is said once, however often its
// clearing is cut short. Read back with the sqlcipher shell.

#include <gtest/gtest.h>

#include <string>

#include "controller/run_end.h"
#include "controller/run_end_mark.h"
#include "controller/run_owner.h"
#include "core/run_state/run_state.h"
#include "core/texts/message_codes.h"
#include "installed_run_fixture.h"
#include "platform/files.h"
#include "support/test_installation.h"

namespace controller_test {
namespace {

using RunStartEndFaultsTest = InstalledRunTest;

// A run refused by the database at any of its writes leaves nothing: no
// project, the run state as it was.
TEST_F(RunStartEndFaultsTest, ARunRefusedAtItsMakingLeavesNothing) {
  struct Case {
    const char* name;
    const char* away;  // the table the database cannot write
  } cases[] = {
      {"the configuration copies", "sysconfig"},
      {"the settings copies", "settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    const std::string state = StateRows();
    Query(std::string("ALTER TABLE ") + c.away + " RENAME TO away;");
    std::string reason;
    EXPECT_EQ(-1, controller::PrepareNewRun("Lost", {"PR"}, 0, "Test", &reason));
    EXPECT_NE(std::string::npos, reason.find("no such table")) << reason;
    Query(std::string("ALTER TABLE away RENAME TO ") + c.away + ";");
    EXPECT_EQ("0\n", Query("SELECT count(*) FROM project;"));
    EXPECT_EQ(state, StateRows());
    // Whole again, the run is made, with the id the refused one would have had.
    EXPECT_EQ(1, controller::PrepareNewRun("Made", {"PR"}));
    EXPECT_EQ("1|Made|0\n", Query("SELECT id, name, error_number FROM project;"));
  }
}

// A run whose end the database refused (status "unknown" as its pick-up
// left it): what its end's outcome says the next start does is what that
// start does. Noted beside the database, the end is stored by that start,
// with a failure the run could not record; not noted, that start takes the
// run for one an unexpected reboot cut short.
TEST_F(RunStartEndFaultsTest, TheNextStartDoesWhatTheEndSaid) {
  struct Case {
    const char* name;
    bool noted;
    int noted_error;
    const char* said;
    controller::RunStart start;
    const char* error;  // error_number|message afterwards
    const char* status;
  } cases[] = {
      {"noted", true, 0,
       "The run's end could not be stored in the database: the next start of the program ends the run",
       controller::RunStart::kFinished, "", "completed"},
      {"noted with a failure the database did not take", true, 2000,
       "The run's end could not be stored in the database: the next start of the program ends the run",
       controller::RunStart::kFinished, "2000|Failed to store the run's place", "completed"},
      {"not noted", false, 0,
       "The run's end could not be stored in the database: nor noted beside it, and the next start of the program "
       "ends the run as one an unexpected reboot cut short (error 2018)",
       controller::RunStart::kResume, "2018|Error - unexpected reboot", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    ASSERT_EQ(1, controller::PrepareNewRun("Ended", {"PR"}));
    if (c.noted) {
      ASSERT_TRUE(controller::WriteRunEndMark({1, c.noted_error, "Failed to store the run's place"}));
    }
    const controller::RunEndOutcome outcome = controller::EndRunAndReadOutcome(1, false);
    EXPECT_FALSE(outcome.cleared);
    EXPECT_EQ(c.said, outcome.text);

    const controller::PickedUpRun picked = controller::PickUpRun();
    EXPECT_EQ(c.start, picked.start);
    EXPECT_EQ(1, picked.project_id);
    EXPECT_EQ(std::string(c.status) + "\n", Query("SELECT value FROM state WHERE key = 'status';"));
    const std::string error = Query("SELECT error_number || '|' || ifnull(error_message, '') FROM project;");
    if (*c.error != '\0') {
      EXPECT_EQ(0u, error.rfind(c.error, 0)) << error;
    } else {
      EXPECT_EQ(std::string::npos, error.find("2018")) << error;
    }
    if (c.noted) {
      EXPECT_EQ("1\n", Query("SELECT end_time IS NOT NULL FROM project;"));
      EXPECT_FALSE(platform::IsRegularFile(installation_->benchmark_dir() + "/Config/run_end_not_stored"));
    }
  }
}

// A run ended without its end (no report mark) whose clearing did not
// follow (a kill, a read refused between them) is ended again by the next
// start: its text says so once.
TEST_F(RunStartEndFaultsTest, ARunEndedWithoutItsEndSaysSoOnce) {
  ASSERT_EQ(1, controller::PrepareNewRun("Stopped", {"PR"}));
  Query(
      "UPDATE state SET value = 'completed' WHERE key = 'status';"
      "UPDATE project SET error_number = 2012, error_message = 'stopped' WHERE id = 1;");
  for (int start = 0; start < 2; ++start) {
    const controller::PickedUpRun picked = controller::PickUpRun();
    EXPECT_EQ(controller::RunStart::kFinished, picked.start);
    EXPECT_TRUE(picked.end_stored);
  }
  EXPECT_EQ(
      "2012|stopped; The last run did not end as it should: the run stopped without storing its end (a stop, or a "
      "battery run at its threshold); it is ended as failed\n",
      Query("SELECT error_number, error_message FROM project WHERE id = 1;"));
}

}  // namespace
}  // namespace controller_test
