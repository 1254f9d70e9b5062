/*
 * Checks the Scenario lookups against a small set of hand-written rows in the scenario, opid,
 * script, encrypt and hash tables. SetUp inserts those rows before each test, so the expected
 * values can be read straight off the insert. The first test covers single values, lists and
 * counts. The second steps through ids with first/next pairs, changes one file status and at last
 * drops tables to see what a failed query returns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/tables/scenario.h"
#include "records_test_support.h"

namespace {

using core::Scenario;
using records_test::RecordsTest;

class ScenarioTablesTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // Subscenario 0 is the scenario's own row and higher numbers are its parts. The odd rows are
    // deliberate: flags stored as the text 'TRUE', NULL timeouts, and the abbreviation DUP used
    // twice.
    Sql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, enabled, timeout, calibration, energy_cal, "
        "opcount, use_overall) VALUES "
        "(1, 0, 'WEB', 'Web', 1, 600, 0, 2.5, 0, 1), (1, 1, 'WEB1', 'Load', 1, NULL, 60000, NULL, 2, 0),"
        "(1, 2, 'WEB2', 'Scroll', 1, NULL, 45000, NULL, 3, 0),"
        "(2, 0, 'OFF', 'Office', 'TRUE', 300, 1000, NULL, 1, 'TRUE'),"
        "(3, 0, 'DUP', 'First', 0, 0, 0, 0, 0, 0), (4, 0, 'DUP', 'Second', 0, 0, 0, 0, 0, 0);"
        "INSERT INTO scenario_opid VALUES (1, 1, 11), (1, 1, 12), (1, 2, 13), (1, 0, 10);"
        "INSERT INTO scenario_script (id, scenario_id, script_type, name, executable, background, concurrent) VALUES "
        "(1, 1, 'script', 'a', 'a.sh', 0, 1), (2, 1, 'verify', 'b', 'b.sh', 0, 0), (3, 1, 'script', 'c', 'c.sh', 1, 0);"
        "INSERT INTO scenario_encrypt (id, scenario_id, path, type, file_status) VALUES "
        "(1, 1, '%BENCHMARK_DIR%/a.bin', 'zip', 0), (2, 2, 'b.bin', 'zip', 1), (3, 1, 'c.bin', 'zip', 1);"
        "INSERT INTO scenario_hash (id, scenario_id, path, type, hash) VALUES "
        "(1, 1, 'a.bin', 'SHA256', 'ab'), (2, 1, 'c.bin', 'SHA1', 'cd');");
  }
};

TEST_F(ScenarioTablesTest, RowsListsAndCounts) {
  EXPECT_EQ(Scenario::GetAbbr(1, 1), "WEB1");
  EXPECT_EQ(Scenario::GetName(1, 0), "Web");
  EXPECT_EQ(Scenario::GetCalibration(1, 2), 45000);
  EXPECT_EQ(Scenario::GetTimeout(1, 0), 600);
  EXPECT_EQ(Scenario::GetOpcount(1, 2), 3);
  EXPECT_EQ(Scenario::GetEnergyCalibration(1, 0), 2.5);
  // Scenario 9 has no row, which gives 0.0; a query that fails gives -1.0 instead, as the end of
  // the next test shows.
  EXPECT_EQ(Scenario::GetEnergyCalibration(9, 0), 0.0);
  // "TRUE" is a true flag, but the lists select the value 1 only.
  EXPECT_TRUE(Scenario::IsEnabled(2, 0));
  EXPECT_TRUE(Scenario::UsesOverall(2, 0));
  EXPECT_EQ(Scenario::GetEnabledAbbrs(), (std::vector<std::string>{"WEB"}));
  EXPECT_EQ(Scenario::GetOverallAbbrs(), (std::vector<std::string>{"WEB"}));
  EXPECT_EQ(Scenario::GetIdByAbbr("DUP"), 4);  // the last row wins
  EXPECT_EQ(Scenario::GetIdByAbbr("none"), 0);
  // The quotes belong to the abbreviation looked for. Spliced raw into the query, the condition
  // would match every row and return a real id instead of 0.
  EXPECT_EQ(Scenario::GetIdByAbbr("x' OR '1'='1"), 0);
  // Scenario 1 has three rows, but its own row, subscenario 0, is not counted.
  EXPECT_EQ(Scenario::GetSubscenarioCount(1), 2);
  EXPECT_EQ(Scenario::GetSubscenarioIds(1), (std::vector<int>{1, 2}));
  EXPECT_EQ(Scenario::GetScriptCount(1), 3);
  EXPECT_EQ(Scenario::GetOpids(1, 1), (std::vector<std::string>{"11", "12"}));
  EXPECT_EQ(Scenario::CountOpids(1, 0), 1);
  // Subscenario 1 brings opids 11 and 12 and subscenario 2 brings 13, so 3; opid 10 belongs to
  // subscenario 0 and stays out.
  EXPECT_EQ(Scenario::CountSubscenarioOpids(1, {1, 2}), 3);
  EXPECT_EQ(Scenario::CountSubscenarioOpids(1, {2}), 1);
  EXPECT_EQ(Scenario::CountSubscenarioOpids(1, {}), 0);
}

TEST_F(ScenarioTablesTest, WalksAndFileStatus) {
  std::vector<int> scripts;
  // Real ids start at 1, so both 0 (no more rows) and -1 (query failed) end the loop. Script 2 is
  // of type 'verify' and is stepped over.
  for (int id = Scenario::GetFirstScriptId(1, "script"); id > 0; id = Scenario::GetNextScriptId(id, 1, "script")) {
    scripts.push_back(id);
  }
  EXPECT_EQ(scripts, (std::vector<int>{1, 3}));
  EXPECT_EQ(Scenario::GetFirstScriptId(1, "initialize"), 0);
  EXPECT_EQ(Scenario::GetScriptExecutable(3), "c.sh");
  EXPECT_EQ(Scenario::GetScriptName(2), "b");
  EXPECT_TRUE(Scenario::IsScriptBackground(3));
  EXPECT_TRUE(Scenario::IsScriptConcurrent(1));
  EXPECT_FALSE(Scenario::IsScriptConcurrent(3));

  EXPECT_EQ(Scenario::GetFirstEncryptId(1), 1);
  // Row 2 belongs to scenario 2, so the walk goes from 1 to 3 and then ends with 0.
  EXPECT_EQ(Scenario::GetNextEncryptId(1, 1), 3);
  EXPECT_EQ(Scenario::GetNextEncryptId(3, 1), 0);
  EXPECT_EQ(Scenario::GetEncryptPath(1), "%BENCHMARK_DIR%/a.bin");
  EXPECT_EQ(Scenario::GetEncryptType(1), "zip");
  // Moves row 1 from status 0 to 1, which is why the walk by status below finds it along with 2
  // and 3. That walk spans scenarios.
  EXPECT_EQ(Scenario::SetEncryptFileStatus(1, 1), 0);
  std::vector<int> decrypted;
  for (int id = Scenario::GetFirstEncryptIdByStatus(1); id > 0; id = Scenario::GetNextEncryptIdByStatus(id, 1)) {
    decrypted.push_back(id);
  }
  EXPECT_EQ(decrypted, (std::vector<int>{1, 2, 3}));

  EXPECT_EQ(Scenario::GetFirstHashId(1), 1);
  EXPECT_EQ(Scenario::GetNextHashId(1, 1), 2);
  EXPECT_EQ(Scenario::GetHashType(2), "SHA1");
  EXPECT_EQ(Scenario::GetHash(1), "ab");
  EXPECT_EQ(Scenario::GetHashPath(2), "c.bin");

  // With the tables gone the queries fail rather than find nothing: numbers become -1 and text
  // becomes empty. This has to stay last, as the checks above need the tables.
  Sql("DROP TABLE scenario_script; DROP TABLE scenario;");
  EXPECT_EQ(Scenario::GetNextScriptId(1, 1, "script"), -1);
  EXPECT_EQ(Scenario::GetCalibration(1, 1), -1);
  EXPECT_EQ(Scenario::GetEnergyCalibration(1, 0), -1.0);
  EXPECT_EQ(Scenario::GetName(1, 0), "");
}

}  // namespace
