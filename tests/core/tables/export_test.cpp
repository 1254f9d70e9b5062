/*
 * Checks the CSV export of a table and the test for a modified database. The main test fills the
 * errors table over our own connection, exports one project, and lets python compare the file with
 * the sqlcipher shell's output, so our code parses neither side. Screenshots go into the export
 * folder as numbered PNG files, and their cells hold the file names. The folder has to exist
 * before the CSV is opened, and the stream has to be closed before the CSV is read back.
 */
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdio>
#include <memory>

#include "core/tables/errors.h"
#include "core/utilities/database_utilities.h"
#include "core/xml/xml2_document.h"
#include "platform/files.h"
#include "records_test_support.h"

namespace {

using records_test::RecordsTest;
using testing_support::RunProcess;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads our export with python's csv module and the same rows from the
// sqlcipher shell's csv output, and compares every cell but the screenshot
// column, whose cells it prints.
constexpr const char* kCompare = R"(
import csv, sys
ours = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
shell = list(csv.reader(open(sys.argv[2], newline='', encoding='utf-8')))
shot = ours[0].index('screenshot')
strip = lambda rows: [[c for i, c in enumerate(r) if i != shot] for r in rows]
if strip(ours) != strip(shell):
    print('differ:', strip(ours), strip(shell))
    sys.exit(1)
print(' '.join(r[shot] for r in ours[1:]))
)";

class ExportTest : public RecordsTest {
 protected:
  // Makes the XML text that a screenshot cell holds from a one-colour picture. Only the size
  // matters to the test, which looks for it again in the exported PNG.
  std::string BitmapText(int width, int height) {
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), 200, 40, 40);
    core::Xml2Document document;
    EXPECT_TRUE(document.FromImage(picture, false));
    return document.ToString(false);
  }
  std::string folder_ = installation_.dir() + "/Results";
};

TEST_F(ExportTest, PythonReadsBackWhatTheShellSees) {
  // Cells with a comma, quotes or a line break need CSV quoting, and row 5 belongs to project 2,
  // so the filter has to drop it.
  Sql("INSERT INTO errors (id, project_id, scenario_id, iteration, retry_count, timestamp, error_number, error_message) "
      "VALUES (1, 1, 2, 1, 0, '2025-01-01 10:00:05', 1012, 'plain'),"
      "(2, 1, 2, 1, 1, '2025-01-01 10:00:01', 1003, 'with, a comma and \"quotes\"'),"
      "(3, 1, 3, 2, 0, '2025-01-01 10:00:03', 1004, 'a \"quote\" only'),"
      "(4, 1, 3, 2, 1, '2025-01-01 10:00:04', 1005, 'two' || char(13, 10) || 'lines'),"
      "(5, 2, 3, 2, 1, '2025-01-01 10:00:00', 1006, 'another project');");
  // The keys are project, scenario, iteration and retry, so these two calls hit rows 2 and 4. The
  // different sizes tell the pictures apart later.
  ASSERT_EQ(core::Errors::SetScreenshotText(1, 2, 1, 1, BitmapText(4, 3)), 0);
  ASSERT_EQ(core::Errors::SetScreenshotText(1, 3, 2, 1, BitmapText(5, 2)), 0);
  ASSERT_TRUE(platform::MakeDirectories(folder_).ok());
  // Takes the first number, so the export has to begin at error002.png and leave this file as it
  // is.
  testing_support::WriteTextFile(folder_ + "/error001.png", "taken");

  std::string csv_path = folder_ + "/errors.csv";
  {
    // The inner scope closes the stream, which writes out what stdio still buffers before python
    // opens the path.
    File file(std::fopen(csv_path.c_str(), "wb"));
    ASSERT_TRUE(file);
    EXPECT_EQ(core::ExportTableToCsv("errors", file.get(), "project_id = ?1", {core::SqlArg::Int(1)}, folder_), 0);
  }
  // The shell's view of the same rows, the screenshot left out by the
  // comparison.
  auto shell = installation_.Sqlcipher(".mode csv\n.headers on\n.nullvalue NULL\n"
                                       "SELECT * FROM errors WHERE project_id = 1 ORDER BY timestamp;");
  ASSERT_EQ(shell.exit_code, 0) << shell.errors;
  testing_support::WriteTextFile(folder_ + "/shell.csv", shell.output);
  // The screenshot cells differ by design, a file name on our side and the stored XML on the
  // shell's, so the script can only print ours for the check below.
  auto compared = RunProcess({"python3", "-c", kCompare, csv_path, folder_ + "/shell.csv"});
  EXPECT_EQ(compared.exit_code, 0) << compared.output << compared.errors;
  // In timestamp order: 2 (picture), 3, 4 (picture), 1; row 3 has none and
  // the rows after it are still written.
  EXPECT_EQ(compared.output, "error002.png NULL error003.png NULL\n");
  EXPECT_NE(testing_support::ReadTextFile(csv_path).find("\r\n"), std::string::npos);

  struct Picture {
    const char* name;
    const char* size;
  } pictures[] = {{"error002.png", "4 x 3"}, {"error003.png", "5 x 2"}};
  for (const Picture& p : pictures) {
    auto identified = RunProcess({"file", "-b", folder_ + "/" + p.name});
    EXPECT_NE(identified.output.find("PNG image data, " + std::string(p.size)), std::string::npos)
        << identified.output;
  }
  EXPECT_EQ(testing_support::ReadTextFile(folder_ + "/error001.png"), "taken");
}

TEST_F(ExportTest, EdgeCases) {
  ASSERT_TRUE(platform::MakeDirectories(folder_).ok());
  std::string path = folder_ + "/out.csv";
  auto export_to_text = [&](const std::string& table, const std::string& filter, const core::SqlArgs& args,
                            int expected) {
    File file(std::fopen(path.c_str(), "wb"));
    EXPECT_EQ(core::ExportTableToCsv(table, file.get(), filter, args, folder_), expected) << table;
    // Closes the stream before the path is read, or buffered rows could be missing.
    file.reset();
    return testing_support::ReadTextFile(path);
  };
  EXPECT_EQ(export_to_text("errors", "", {}, 0), "");  // an empty table: not even a header
  Sql("INSERT INTO aggregation (id, type, scenario_id) VALUES (2, 'b', NULL), (1, 'a', 4);");
  EXPECT_EQ(export_to_text("aggregation", "", {}, 0), "id,type,scenario_id\r\n1,a,4\r\n2,b,NULL\r\n");
  // The table has rows but the filter matches none: the header is written all the same.
  EXPECT_EQ(export_to_text("aggregation", "id = ?1", {core::SqlArg::Int(9)}, 0), "id,type,scenario_id\r\n");
  EXPECT_EQ(export_to_text("aggregation' UNION SELECT 1 --", "", {}, -1), "");
  EXPECT_EQ(export_to_text("no_such_table", "", {}, -1), "");
  // A screenshot that is no picture stops the export at its row.
  Sql("INSERT INTO errors (project_id, scenario_id, iteration, retry_count, timestamp, screenshot) VALUES "
      "(1, 1, 1, 0, '1', NULL), (1, 1, 1, 1, '2', 'not a bitmap'), (1, 1, 1, 2, '3', NULL);");
  // The two line ends are those of the header and the first row; the second row gives -2 and the
  // third is not reached.
  std::string partial = export_to_text("errors", "", {}, -2);
  EXPECT_EQ(std::count(partial.begin(), partial.end(), '\n'), 2) << partial;
  EXPECT_EQ(core::ExportTableToCsv("errors", nullptr, "", {}, folder_), -2);
}

TEST_F(ExportTest, ModifiedDatabase) {
  EXPECT_FALSE(core::IsDatabaseModified());
  Sql("CREATE TABLE modified (x);");
  EXPECT_TRUE(core::IsDatabaseModified());
  core::CloseDatabase();
  // The answer stays true after the connection is closed.
  EXPECT_TRUE(core::IsDatabaseModified());
}

}  // namespace
