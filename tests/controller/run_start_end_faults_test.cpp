// A run's start and end where the database refuses them: a run is made
// whole or not at all; an end the database refused is noted beside it, and
// the next start tells it from a run cut short, as the end's outcome said
// it would; a run ended without its end is said once, however often its
// clearing is cut short. Read back with the sqlcipher shell.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "controller/run_end.h"
#include "controller/run_end_mark.h"
#include "controller/run_owner.h"
#include "core/run_state/run_state.h"
#include "core/texts/message_codes.h"
#include "installed_run_fixture.h"
#include "platform/files.h"
#include "support/test_environment.h"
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

// The main plan's last row: a run whose place is there reached its plan's end.
constexpr char kPlanEnd[] =
    "UPDATE state SET value = (SELECT max(id) FROM aggregation WHERE id < (SELECT min(id) FROM aggregation WHERE "
    "type IN ('error_begin', 'fatal_begin'))) WHERE key = 'aggregation_id';";

// A run whose end the database refused (status "unknown" as its pick-up
// left it): what its end's outcome says the next start does is what that
// start does. A note beside the database that verifies ends the run, with a
// failure the run could not record, where it claims no success the database
// cannot confirm: a success needs the run's place at its plan's end. A note
// written by hand is refused; without a note that counts the run is one an
// unexpected reboot cut short. A note that cannot be read keeps the run,
// and the note, for a start that can read it.
TEST_F(RunStartEndFaultsTest, TheNextStartDoesWhatTheEndSaid) {
  enum class Note { kNone, kWritten, kByHand, kUnreadable };
  constexpr char kEnds[] =
      "The run's end could not be stored in the database: the next start of the program ends the run";
  constexpr char kReboot[] =
      "The run's end could not be stored in the database: nor noted beside it, and the next start of the program "
      "ends the run as one an unexpected reboot cut short (error 2018)";
  struct Case {
    const char* name;
    Note note;
    int noted_error;
    bool at_plan_end;
    const char* said;
    controller::RunStart start;
    const char* error;  // error_number|message afterwards ("": none, and no 2018)
    const char* status;
  } cases[] = {
      {"noted at the plan's end", Note::kWritten, 0, true, kEnds, controller::RunStart::kFinished, "", "completed"},
      {"noted with a failure the database did not take", Note::kWritten, 2000, false, kEnds,
       controller::RunStart::kFinished, "2000|Failed to store the run's place", "completed"},
      {"noted before the plan's end", Note::kWritten, 0, false, kReboot, controller::RunStart::kResume,
       "2018|Error - unexpected reboot", "unknown"},
      {"written by hand", Note::kByHand, 0, true, kReboot, controller::RunStart::kResume,
       "2018|Error - unexpected reboot", "unknown"},
      {"not noted", Note::kNone, 0, true, kReboot, controller::RunStart::kResume, "2018|Error - unexpected reboot",
       "unknown"},
      {"unreadable", Note::kUnreadable, 0, true, kEnds, controller::RunStart::kFinished, "", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    const std::string note = installation_->benchmark_dir() + "/Config/run_end_not_stored";
    ASSERT_EQ(1, controller::PrepareNewRun("Ended", {"PR"}));
    if (c.at_plan_end) Query(kPlanEnd);
    switch (c.note) {
      case Note::kNone:
        break;
      case Note::kWritten:
        ASSERT_TRUE(controller::WriteRunEndMark({1, c.noted_error, "Failed to store the run's place"}));
        break;
      case Note::kByHand:
        testing_support::WriteTextFile(note, "1\n0\n\n");
        break;
      case Note::kUnreadable:
        // Every read of it fails as a failing disk's does (EIO).
        ASSERT_EQ(0, ::unlink(note.c_str()));
        ASSERT_EQ(0, ::symlink("/proc/self/mem", note.c_str()));
        break;
    }
    const controller::RunEndOutcome outcome = controller::EndRunAndReadOutcome(1, false);
    EXPECT_FALSE(outcome.cleared);
    EXPECT_EQ(c.said, outcome.text);

    const controller::PickedUpRun picked = controller::PickUpRun();
    EXPECT_EQ(c.start, picked.start);
    EXPECT_EQ(1, picked.project_id);
    if (c.note == Note::kUnreadable) {
      EXPECT_FALSE(picked.end_stored);
    }
    EXPECT_EQ(std::string(c.status) + "\n", Query("SELECT value FROM state WHERE key = 'status';"));
    const std::string error = Query("SELECT error_number || '|' || ifnull(error_message, '') FROM project;");
    if (*c.error != '\0') {
      EXPECT_EQ(0u, error.rfind(c.error, 0)) << error;
    } else {
      EXPECT_EQ(std::string::npos, error.find("2018")) << error;
    }
    if (c.start == controller::RunStart::kFinished && c.note == Note::kWritten) {
      EXPECT_EQ("1\n", Query("SELECT end_time IS NOT NULL FROM project;"));
      EXPECT_FALSE(platform::IsRegularFile(note));
    }
    if (c.note == Note::kUnreadable) {
      // Kept as it was: no end, and the note neither replaced nor removed.
      EXPECT_EQ("0\n", Query("SELECT end_time IS NOT NULL FROM project;"));
      struct stat info {};
      EXPECT_EQ(0, ::lstat(note.c_str(), &info));
      EXPECT_TRUE(S_ISLNK(info.st_mode));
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
