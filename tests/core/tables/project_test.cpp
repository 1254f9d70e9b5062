/*
 * Checks how projects get their ids and how their columns are written and read. Values go in
 * through the Project setters; many are then read both by the sqlcipher shell, to see the stored
 * text, and by the matching getter. The setters return 0 on success and -1 on failure. The id base
 * is cached in the process, so a test that plays a later process has to call ForgetIdBase first.
 */
#include <gtest/gtest.h>

#include "core/tables/project.h"
#include "records_test_support.h"

namespace {

using records_test::RecordsTest;

// Adds nothing of its own, but the base SetUp forgets the cached id base, so ids start at 1 in
// each test.
class ProjectTest : public RecordsTest {};

TEST_F(ProjectTest, IdsFollowTheHighestIdAndNeverCollide) {
  EXPECT_EQ(core::Project::GetMaxId(), 0);
  EXPECT_EQ(core::CreateProject("", 1, "", false, false), 1);
  EXPECT_EQ(core::CreateProject("", 1, "", false, false), 2);
  EXPECT_EQ(core::CreateProject("", 1, "", false, false), 3);
  // Deleting an early row leaves fewer rows than the highest id; a new
  // project (also in a later process) must not take id 3 again.
  Sql("DELETE FROM project WHERE id = 1;");
  // Drops the cached base, so the next id comes from the table. Rows 2 and 3 are left: the highest
  // id plus one gives 4, where the row count plus one would give 3 again.
  core::Project::ForgetIdBase();
  EXPECT_EQ(core::CreateProject("after", 2, "A", true, false), 4);
  EXPECT_EQ(Shell("SELECT id, name, iterations, scenario_list, end_time, energy_test, battery_test, valid, "
                  "submitted, error_number, error_message FROM project ORDER BY id;"),
            "2||1||NULL|0|0|0|0|0|NULL\n"
            "3||1||NULL|0|0|0|0|0|NULL\n"
            "4|after|2|A|NULL|1|0|0|0|0|NULL\n");
  EXPECT_EQ(core::Project::GetMaxId(), 4);
  // A failed insert gives -1 and keeps the id base.
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON project BEGIN SELECT RAISE(ABORT, 'no'); END;");
  EXPECT_EQ(core::CreateProject("x", 1, "", false, false), -1);
  Sql("DROP TRIGGER refuse;");
  EXPECT_EQ(core::CreateProject("x", 1, "", false, false), 5);
}

TEST_F(ProjectTest, ColumnsRoundTripVerbatim) {
  int id = core::CreateProject("", 3, "", false, false);
  ASSERT_EQ(id, 1);
  // Quotes, a comma and a percent sign would expose a value that is pasted into SQL text or used
  // as a format.
  const std::string name = "O'Brien's \"fast\" run, 100%";
  EXPECT_EQ(core::Project::SetName(id, name), 0);
  EXPECT_EQ(core::Project::GetName(id), name);
  EXPECT_EQ(core::Project::GetNames(), (std::vector<std::string>{name}));
  EXPECT_EQ(Shell("SELECT name FROM project;"), name + "\n");

  // A list is stored as one text joined with commas; the gap in A,,B has to come back as an item
  // of its own.
  struct ListCase {
    std::vector<std::string> stored;
    std::string text;
    std::vector<std::string> read;
  } lists[] = {
      {{"WEB", "OFF", "MED"}, "WEB,OFF,MED", {"WEB", "OFF", "MED"}},
      {{}, "", {}},
      {{"A", "", "B"}, "A,,B", {"A", "", "B"}},
  };
  for (const ListCase& c : lists) {
    EXPECT_EQ(core::Project::SetScenarioList(id, c.stored), 0);
    EXPECT_EQ(Shell("SELECT scenario_list FROM project;"), c.text + "\n");
    EXPECT_EQ(core::Project::GetScenarioList(id), c.read);
  }

  EXPECT_FALSE(core::Project::GetEndTime(id).IsValid());
  // The constructor takes day, month and year, then the time.
  wxDateTime end(12, wxDateTime::Mar, 2025, 14, 5, 9);
  EXPECT_EQ(core::Project::SetEndTime(id, end), 0);
  EXPECT_EQ(Shell("SELECT end_time FROM project;"), "2025-03-12 14:05:09\n");
  EXPECT_EQ(core::Project::GetEndTime(id), end);

  EXPECT_EQ(core::Project::SetError(id, 1012, "can't go on"), 0);
  EXPECT_EQ(core::Project::GetErrorNumber(id), 1012);
  EXPECT_EQ(core::Project::GetErrorMessage(id), "can't go on");
  // Changing the number alone leaves the message of the earlier SetError in place.
  EXPECT_EQ(core::Project::SetErrorNumber(id, 2020), 0);
  EXPECT_EQ(core::Project::GetErrorMessage(id), "can't go on");

  EXPECT_EQ(core::Project::SetValidDesc(id, "Error occurred"), 0);
  EXPECT_EQ(core::Project::SetValidDesc(id, ""), 0);
  EXPECT_EQ(Shell("SELECT valid_desc FROM project;"), "NULL\n");
  EXPECT_EQ(core::Project::SetValid(id, true), 0);
  EXPECT_EQ(core::Project::SetEnergyTest(id, true), 0);
  EXPECT_TRUE(core::Project::IsValid(id));
  EXPECT_TRUE(core::Project::IsEnergyTest(id));
  EXPECT_FALSE(core::Project::IsBatteryTest(id));
  EXPECT_EQ(core::Project::SetIterations(id, 4), 0);
  EXPECT_EQ(core::Project::GetIterations(id), 4);
  // A project that does not exist gives 0; once the table is gone, the same getter gives -1.
  EXPECT_EQ(core::Project::GetIterations(99), 0);

  Sql("DROP TABLE project;");
  EXPECT_EQ(core::Project::GetMaxId(), -1);
  EXPECT_EQ(core::Project::GetIterations(id), -1);
  EXPECT_EQ(core::Project::SetName(id, "x"), -1);
  EXPECT_FALSE(core::Project::GetEndTime(id).IsValid());
}

}  // namespace
