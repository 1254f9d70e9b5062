// Where the report lies: the one answer saving, viewing and uploading share.
#include "report/report_path.h"

#include <gtest/gtest.h>

#include "support/test_environment.h"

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

}  // namespace
