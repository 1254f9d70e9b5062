// Where the report lies: the one answer saving, viewing and uploading share.
#include "report/report_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/database/database.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

namespace {

using testing_support::ScopedEnv;

TEST(ReportPath, NamesFollowTheProjectWithoutForbiddenCharacters) {
  struct Case {
    const char* project;
    int copy;
    const char* file;
  } cases[] = {{"A/B: test", 0, "AB test.pdf"},  {"A/B: test", 1, "AB test_01.pdf"},
               {"Run", 12, "Run_12.pdf"},         {"Run", 100, "Run_100.pdf"},
               {"*?\\/:\"<>|", 0, ".pdf"},        {"Projekt \xc3\xa4", 0, "Projekt \xc3\xa4.pdf"}};
  for (const Case& c : cases) EXPECT_EQ(report::ReportFileName(c.project, c.copy), c.file) << c.project;
  EXPECT_EQ(report::ReportBaseName("a<b>c"), "abc");
}

TEST(ReportPath, InTheResultsFolderOfTheDesktopOrNowhere) {
  {
    ScopedEnv desktop("XDG_DESKTOP_DIR", "/home/u/Schreibtisch");
    EXPECT_EQ(report::ResultsFolder(), "/home/u/Schreibtisch/Results");
    EXPECT_EQ(report::ReportPath("R: 1"), "/home/u/Schreibtisch/Results/R 1.pdf");
  }
  {
    ScopedEnv desktop("XDG_DESKTOP_DIR");
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(report::ReportPath("R"), "/home/u/Desktop/Results/R.pdf");
  }
  // No desktop: no path at all, never one relative to the working folder.
  ScopedEnv desktop("XDG_DESKTOP_DIR");
  ScopedEnv home("HOME");
  EXPECT_EQ(report::ResultsFolder(), "");
  EXPECT_EQ(report::ReportPath("R"), "");
}

// A report placed under its name is known again by its bytes alone: the
// name kept before it was written finds it only while exactly those bytes
// lie there in a file of their own.
TEST(ReportPath, APlacedReportIsKnownByItsBytes) {
  testing_support::TestInstallation installation;
  ASSERT_EQ(installation.OpenDatabase(), 0);
  const std::string bytes = "%PDF-1.7\nthe project's report\n%%EOF\n";
  const std::string path = installation.dir() + "/Placed.pdf";
  const std::string elsewhere = installation.dir() + "/Elsewhere.pdf";
  struct Case {
    const char* name;
    const char* contents;  // what lies at the name; nullptr: nothing
    bool linked;           // the name is a link to a file of those contents
    bool taken;
  } cases[] = {
      {"the report", bytes.c_str(), false, true},
      {"nothing there", nullptr, false, false},
      {"cut short", "%PDF-1.7\nthe project's", false, false},
      {"one byte more", "%PDF-1.7\nthe project's report\n%%EOF\n\n", false, false},
      {"the user's own", "the user's own Placed.pdf\n", false, false},
      {"a link to the report", bytes.c_str(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(path.c_str());
    ASSERT_EQ(report::StoreReportPlacing(1, path, bytes), 0);
    if (c.contents != nullptr) {
      testing_support::WriteTextFile(c.linked ? elsewhere : path, c.contents);
      if (c.linked) ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);
    }
    EXPECT_EQ(report::PlacedReport(1), c.taken ? path : std::string());
  }
  // Another project kept nothing.
  testing_support::WriteTextFile(path, bytes);
  EXPECT_EQ(report::PlacedReport(2), "");
  core::CloseDatabase();
}

}  // namespace
