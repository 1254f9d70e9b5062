// The inspector (and the run tool, which opens an installation the same
// way) as a user runs them: a damaged database is refused with its name
// before a byte of it changes, and the report shown is the one the project
// kept, whatever name it had to take. The sqlcipher shell is the judge of
// the database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/damaged_file.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

namespace {

using testing_support::ProcessResult;
using testing_support::RunProcess;

std::string Tool(const char* name) { return testing_support::BinDir() + "/" + name; }

// The line the inspector prints for a row, without its padding.
std::string Row(const std::string& output, const std::string& key) {
  const size_t at = output.find("  " + key + " ");
  if (at == std::string::npos) return "(missing)";
  const size_t value = output.find_first_not_of(' ', at + 2 + key.size());
  return output.substr(value, output.find('\n', value) - value);
}

// Random bytes over the middle of a database, among the rows a run logged
// and away from its schema, in pages the database uses (a vacuumed file
// has no free ones).
TEST(InspectTest, ADamagedDatabaseIsRefusedByNameAndLeftAsItWas) {
  testing_support::TestInstallation installation;
  ASSERT_EQ(0, installation.Sqlcipher(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                   "INSERT INTO log (message) SELECT hex(randomblob(100)) FROM n; VACUUM;")
                   .exit_code);
  ASSERT_EQ("0\n", installation.Sqlcipher("PRAGMA freelist_count;").output);
  const std::string database = installation.database_path();
  const size_t size = testing_support::ReadTextFile(database).size();
  ASSERT_GT(size, 3u * 4096);
  const std::string bytes = testing_support::OverwriteWithRandomBytes(database, size / 2, 4096);
  ASSERT_NE("ok\n", installation.Sqlcipher("PRAGMA integrity_check;").output);

  struct Case {
    std::vector<std::string> argv;
    const char* prefix;
  } cases[] = {
      {{Tool("vantrel-inspect")}, "vantrel-inspect: "},
      {{Tool("vantrel-run-scenario"), "PR"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    const ProcessResult run = RunProcess(c.argv);
    EXPECT_EQ(1, run.exit_code) << run.output << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find(c.prefix + database + " is damaged")) << run.errors;
    EXPECT_EQ(std::string::npos, run.output.find("Run state")) << run.output;
    EXPECT_TRUE(bytes == testing_support::ReadTextFile(database)) << "the damaged database was written";
    EXPECT_FALSE(platform::IsRegularFile(database + "-journal"));
  }
}

// The project's report is the one it kept: "<name>_01.pdf" when an earlier
// project had taken "<name>.pdf"; nothing when the kept one is gone, even
// with another project's report under the project's name.
TEST(InspectTest, TheReportShownIsTheOneTheProjectKept) {
  struct Case {
    const char* what;
    bool kept;          // the project's setting names "Night_01.pdf"
    bool kept_exists;   // that file is there
    std::string shown;  // "{results}" for the Results folder
  } cases[] = {
      {"kept under the second name", true, true, "{results}/Night_01.pdf"},
      {"kept file gone", true, false, "(none)"},
      {"nothing kept", false, false, "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestInstallation installation;
    const std::string results = installation.dir() + "/Home/Desktop/Results";
    ASSERT_TRUE(platform::MakeDirectories(results).ok());
    // An earlier project's report under the plain name.
    testing_support::WriteTextFile(results + "/Night.pdf", "%PDF-1.4 earlier\n");
    if (c.kept_exists) testing_support::WriteTextFile(results + "/Night_01.pdf", "%PDF-1.4 this one\n");
    std::string sql =
        "INSERT INTO project (id, name, iterations, scenario_list, error_number) VALUES (1, 'Night', 1, 'PR', 0);"
        "INSERT INTO project (id, name, iterations, scenario_list, error_number) VALUES (2, 'Night', 1, 'PR', 0);";
    if (c.kept) {
      sql += "INSERT INTO settings (project_id, name, value) VALUES (2, 'report_path', '" + results +
             "/Night_01.pdf');";
    }
    ProcessResult made = installation.Sqlcipher(sql);
    ASSERT_EQ(0, made.exit_code) << made.errors;
    const ProcessResult run = RunProcess({Tool("vantrel-inspect")});
    ASSERT_EQ(0, run.exit_code) << run.errors;
    std::string shown = c.shown;
    if (shown.find("{results}") == 0) shown.replace(0, 9, results);
    EXPECT_EQ(shown, Row(run.output, "report")) << run.output;
  }
}

}  // namespace
