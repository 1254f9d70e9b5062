// Opening a file with the desktop's program, through a real opener process:
// a stand-in "xdg-open" on PATH (a shell script) that records what it was
// given and ends as the real one does, or none at all. A viewer that cannot
// be started is told to the user in a box.

#include "app/viewer_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "recording_prompter.h"
#include "support/test_environment.h"
#include "widgets_support.h"

namespace {

using testing_support::ReadTextFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Records boxes, but starts the opener for real.
class OpeningPrompter : public app_test::RecordingPrompter {
 public:
  bool Launch(const std::string& file_or_address) override { return app::Prompter::Launch(file_or_address); }
};

// A stand-in opener in `dir` that writes its one argument to "given" and
// exits with `status`; PATH then holds only `dir`.
void InstallOpener(const TempDir& dir, int status) {
  const std::string script = dir.File("xdg-open");
  testing_support::WriteTextFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + dir.File("given") + "\"\nexit " +
                                             std::to_string(status) + "\n");
  ASSERT_EQ(chmod(script.c_str(), 0700), 0);
}

TEST(ViewerStartTest, OpenerEndsAndFailuresAreToldInABox) {
  widgets_test::AssertionsFail assertions_fail;
  // A name that a shell would split and expand: it must arrive whole.
  const std::string pdf = "/tmp/Results/My run's \"best\" $HOME; 1.pdf";
  const std::string help = "https://www.vantrel.invalid/help?a=1&b=2";
  struct Case {
    const char* what;
    std::string target;
    int status;
    const char* reason;  // empty: no box
  };
  const Case cases[] = {
      {"opened", pdf, 0, ""},
      {"no program for the kind of file", pdf, 3, "No program that opens this kind of file is installed."},
      {"the program failed", pdf, 4, "The program that opens it failed."},
      {"the file is gone", pdf, 2, "The file does not exist."},
      {"no browser for the help page", help, 3, "No web browser is installed."},
      {"the help page cannot be reached", help, 2, "The address cannot be reached."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir bin;
    InstallOpener(bin, c.status);
    ScopedEnv path("PATH", bin.path() + ":/bin:/usr/bin");
    OpeningPrompter prompter;
    EXPECT_TRUE(app::Prompter::Current().Launch(c.target));
    // The verdict comes when the opener ends.
    ASSERT_TRUE(widgets_test::WaitUntil([&] { return !ReadTextFile(bin.File("given")).empty(); }, 30000));
    EXPECT_EQ(ReadTextFile(bin.File("given")), c.target);
    if (std::string(c.reason).empty()) {
      widgets_test::Pump(200);
      EXPECT_TRUE(prompter.boxes.empty());
      continue;
    }
    ASSERT_TRUE(widgets_test::WaitUntil([&] { return !prompter.boxes.empty(); }, 30000));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].message, "Could not open " + c.target + ":\n" + c.reason);
    EXPECT_EQ(prompter.boxes[0].caption, "Error");
  }
}

TEST(ViewerStartTest, MissingOpenerIsToldAtOnce) {
  widgets_test::AssertionsFail assertions_fail;
  TempDir empty;
  ScopedEnv path("PATH", empty.path());
  OpeningPrompter prompter;
  EXPECT_FALSE(app::Prompter::Current().Launch("/tmp/report.pdf"));
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].message,
            "Could not open /tmp/report.pdf:\nxdg-open, which opens files with the desktop's programs, is not "
            "installed or cannot run.");
}

}  // namespace
