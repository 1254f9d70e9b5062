// The application's small rules, each as a table: the project name, the
// state texts, the program's paths, the compatibility check and the
// prefetch clean-up.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/app_compatibility.h"
#include "app/app_prefetch_cleanup.h"
#include "app/app_program_paths.h"
#include "app/app_run_rules.h"
#include "app/command_line_scan.h"
#include "controller/controller_ids.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "support/test_environment.h"

namespace app_test {
namespace {

using testing_support::TempDir;
using testing_support::WriteTextFile;

TEST(AppRunRulesTest, ProjectNames) {
  std::vector<std::string> full;
  char name[16];
  for (int i = 1; i <= 999; ++i) {
    std::snprintf(name, sizeof(name), "Project%03d", i);
    full.push_back(name);
  }
  struct Case {
    std::string given;
    std::vector<std::string> existing;
    std::string expected;
    bool generated;
  } cases[] = {
      {"My Project", {}, "MyProject", false},
      {"  a b  c ", {"abc"}, "abc", false},  // names are not unique
      {"R&D 'quoted'", {}, "R&D'quoted'", false},
      {"", {}, "Project001", true},
      {"   ", {}, "Project001", true},
      {"", {"Project001", "Project002", "Other"}, "Project003", true},
      {"", {"project001"}, "Project001", true},  // compared with case
      {"", {"Project001", "Project003"}, "Project002", true},
      {"", full, "Project999", true},
  };
  for (const Case& c : cases) {
    bool generated = !c.generated;
    EXPECT_EQ(c.expected, app::ChooseProjectName(c.given, c.existing, &generated)) << "'" << c.given << "'";
    EXPECT_EQ(c.generated, generated) << "'" << c.given << "'";
  }
}

// One rule for a project name from the command line and the settings
// window: the length the BENCHMARK_DIR leaves, and what the run's file
// names can hold.
TEST(AppRunRulesTest, ProjectNameRule) {
  auto Repeat = [](const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
  };
  const std::string dir30(30, 'd');    // leaves (220 - 30) / 2 = 95 characters
  const std::string dir220(220, 'd');  // leaves no limit of its own
  struct Case {
    std::string name;
    std::string benchmark_dir;
    std::string refused;  // part of the reason; "" when accepted
  } cases[] = {
      {"", dir30, ""},
      {"   ", dir30, ""},  // a generated name follows
      {std::string(95, 'a'), dir30, ""},
      {std::string(95, 'a') + "   ", dir30, ""},  // blanks are not stored
      {std::string(96, 'a'), dir30, "longer than 95 characters"},
      {std::string(95, 'a'), std::string(31, 'd'), "longer than 94 characters"},
      {Repeat("\xc3\xa9", 95), dir30, ""},  // characters, not bytes
      {Repeat("\xc3\xa9", 96), dir30, "longer than 95 characters"},
      {Repeat("\xc3\xa9", 120), dir220, "too long for a file name (240 bytes"},
      {std::string(239, 'a'), dir220, ""},
      {std::string(240, 'a'), dir220, "too long for a file name (240 bytes, at most 239)"},
      {std::string(300, 'a'), dir220, "too long for a file name"},
      {"A/B: test", dir30, ""},  // the file names leave those characters out
      {"O'Neil \"x\" & co", dir30, ""},
      {std::string(95, '/') + "a", dir220, ""},  // what a file name keeps counts
      {"???", dir30, "leaves nothing for a file name"},
      {".", dir30, "leaves nothing for a file name"},
      {".:.", dir30, "leaves nothing for a file name"},
      {"tab\there", dir30, "control character"},
      {"line\nbreak", dir30, "control character"},
      {"bell\x7f", dir30, "control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.name + "' with BENCHMARK_DIR of " + std::to_string(c.benchmark_dir.size()));
    std::string reason;
    const bool accepted = app::CheckProjectName(c.name, c.benchmark_dir, &reason);
    EXPECT_EQ(c.refused.empty(), accepted) << reason;
    if (!c.refused.empty()) {
      EXPECT_NE(std::string::npos, reason.find(c.refused)) << reason;
    }
  }
  EXPECT_EQ(95, app::MaxProjectNameLength(dir30));
  EXPECT_EQ(0, app::MaxProjectNameLength(dir220));
  EXPECT_EQ(0, app::MaxProjectNameLength(dir220 + "more"));
  // Characters, not bytes: 30 two-byte characters leave 95 too.
  EXPECT_EQ(95, app::MaxProjectNameLength(Repeat("\xc3\xa9", 30)));
}

// Before the toolkit starts: whether a run is unattended, and arguments
// that are not UTF-8 text (the toolkit would make them empty values).
TEST(AppRunRulesTest, TheRawArgumentsAreScanned) {
  struct Case {
    std::vector<std::string> arguments;
    bool names_project;
    std::string refused;  // "" when every argument is UTF-8
  } cases[] = {
      {{"Vantrel25"}, false, ""},
      {{"Vantrel25", "-i", "2"}, false, ""},
      {{"Vantrel25", "-p", "Night"}, true, ""},
      {{"Vantrel25", "/p", "Night"}, true, ""},
      {{"Vantrel25", "--project=Night"}, true, ""},
      {{"Vantrel25", "--project", "Caf\xc3\xa9"}, true, ""},
      {{"-p"}, false, ""},  // the program's own name is no option
      // Switches standing together before the project option, as the
      // parser reads them; an option's value is no switch.
      {{"Vantrel25", "-sprioritc[ae=off"}, true, ""},
      {{"Vantrel25", "-ncsp", "Night"}, true, ""},
      {{"Vantrel25", "-scp"}, false, ""},
      {{"Vantrel25", "-ip"}, false, ""},
      {{"Vantrel25", "-x"}, false, ""},
      {{"Vantrel25", "--project/Night"}, true, ""},
      {{"Vantrel25", "--projects"}, false, ""},
      {{"Vantrel25", "-p", "Night\xff"}, true, "Option 'p': the project name is not UTF-8 text"},
      {{"Vantrel25", "-pNight\xc3"}, true, "Option 'p': the project name is not UTF-8 text"},
      {{"Vantrel25", "-p", "\xed\xa0\x80"}, true, "Option 'p'"},  // a surrogate
      {{"Vantrel25", "-p", "\xc0\xaf"}, true, "Option 'p'"},      // an overlong form
      {{"Vantrel25", "-i", "2", "-sc", "x\xfe"}, false, "Argument 4 is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(c.names_project, app::NamesAProject(c.arguments));
    std::string reason;
    EXPECT_EQ(c.refused.empty(), app::ArgumentsAreUtf8(c.arguments, &reason));
    EXPECT_NE(std::string::npos, reason.find(c.refused)) << reason;
  }
}

TEST(AppRunRulesTest, StateTooltips) {
  struct Case {
    int state;
    std::string tooltip;
    bool keep_hud;
  } cases[] = {
      {controller::kReadyStateId, "Ready", true},
      {controller::kConnectedStateId, "Connected", true},
      {controller::kReconnectStateId, "Reconnecting", true},
      {controller::kRunningStateId, "Running", true},
      {controller::kErrorStateId, "Error", true},
      {controller::kDoneStateId, "Done", true},
      {controller::kCancelStateId, "Done", true},
      {controller::kVerifyConfigStateId, "Invalid", false},
      {controller::kBatteryStateId, "Invalid", false},
      {0, "Invalid", false},
  };
  for (const Case& c : cases) {
    const app::StateDisplay display = app::DisplayForState(c.state);
    EXPECT_EQ(c.tooltip, display.tooltip) << std::hex << c.state;
    EXPECT_EQ(c.keep_hud, display.keep_hud) << std::hex << c.state;
  }
}

TEST(AppProgramPathsTest, FolderAndFullPathFromTheFirstArgument) {
  TempDir dir;
  platform::MakeDirectories(dir.File("Program Files/bin"));
  WriteTextFile(dir.File("Program Files/bin/Vantrel25"), "");
  struct Case {
    std::string argv0;
    std::string cwd;
    std::string folder;
    std::string full;
  } cases[] = {
      {"/opt/x/Vantrel25", "/", "/opt/x", "/opt/x/Vantrel25"},  // absolute: taken as it is
      {"bin/Vantrel25", dir.File("Program Files"), dir.File("Program Files/bin"),
       dir.File("Program Files/bin/Vantrel25")},
      {"bin/Vantrel25", dir.File("Program Files") + "/", dir.File("Program Files/bin"),
       dir.File("Program Files/bin/Vantrel25")},
      {"Vantrel25", dir.path(), "", ""},  // no such file there
      {"", dir.path(), "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.folder, app::ProgramFolderFrom(c.argv0, c.cwd)) << c.argv0 << " in " << c.cwd;
    EXPECT_EQ(c.full, app::ProgramFullPathFrom(c.argv0, c.cwd)) << c.argv0 << " in " << c.cwd;
  }
  EXPECT_FALSE(app::RunningExecutablePath().empty());
}

TEST(AppCompatibilityTest, OnlyTheExactPathCounts) {
  TempDir machine;
  platform::Registry registry(machine.path());
  const std::string program = "/opt/Vantrel/Vantrel25";
  EXPECT_FALSE(app::HasCompatibilityLayer(registry, program));  // no key at all
  ASSERT_TRUE(registry.SetValue(app::kCompatibilityLayersKey, "/OPT/vantrel/vantrel25",
                                platform::RegValue::String("~ WIN7RTM")).ok());
  ASSERT_TRUE(registry.SetValue(app::kCompatibilityLayersKey, "/opt/Vantrel/Vantrel25.bak",
                                platform::RegValue::String("~ WIN7RTM")).ok());
  EXPECT_FALSE(app::HasCompatibilityLayer(registry, program));
  // The registry keeps the first spelling of a name that differs only in
  // case: the value written for the program is still the other-case one.
  ASSERT_TRUE(registry.SetValue(app::kCompatibilityLayersKey, program, platform::RegValue::String("~ XP")).ok());
  EXPECT_FALSE(app::HasCompatibilityLayer(registry, program));
  TempDir exact_machine;
  platform::Registry exact(exact_machine.path());
  ASSERT_TRUE(exact.SetValue(app::kCompatibilityLayersKey, program, platform::RegValue::String("~ XP")).ok());
  EXPECT_TRUE(app::HasCompatibilityLayer(exact, program));
  EXPECT_FALSE(app::HasCompatibilityLayer(exact, ""));
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(AppPrefetchCleanupTest, EmptiesTheTreeAndNeverFollowsALink) {
  TempDir appdata;
  TempDir outside;
  WriteTextFile(outside.File("keep.txt"), "outside");
  platform::MakeDirectories(outside.File("inner"));
  WriteTextFile(outside.File("inner/keep2.txt"), "outside");
  const std::string root = app::PrefetchRootFolder(appdata.path());
  const std::string prefetch = app::PrefetchFolder(appdata.path());
  platform::MakeDirectories(prefetch + "/a/b/c");
  WriteTextFile(prefetch + "/one.pf", "1");
  WriteTextFile(prefetch + "/a/two.pf", "2");
  WriteTextFile(prefetch + "/a/b/c/.hidden", "3");
  WriteTextFile(root + "/other.dat", "4");
  platform::MakeDirectories(root + "/Other/.cache");
  ASSERT_EQ(0, ::symlink(outside.path().c_str(), (prefetch + "/a/link").c_str()));
  ASSERT_EQ(0, ::symlink(outside.File("keep.txt").c_str(), (root + "/file-link").c_str()));

  // The walk's order: a folder before what it holds, the files of a folder
  // after its subfolders; links count as files.
  app::PrefetchFileList list;
  list.Collect(prefetch);
  EXPECT_EQ((std::vector<std::string>{prefetch + "/a", prefetch + "/a/b", prefetch + "/a/b/c"}), list.folders());
  std::vector<std::string> files = list.files();
  ASSERT_EQ(4u, files.size());
  EXPECT_EQ(prefetch + "/a/b/c/.hidden", files[0]);
  EXPECT_EQ(prefetch + "/one.pf", files[3]);

  app::CleanPrefetchCopy(appdata.path());
  EXPECT_TRUE(platform::IsDirectory(root));
  EXPECT_TRUE(platform::IsDirectory(prefetch));
  std::vector<std::string> left;
  for (const std::string& path : {prefetch + "/a", prefetch + "/one.pf", root + "/other.dat", root + "/Other",
                                  root + "/file-link"}) {
    if (Exists(path)) left.push_back(path);
  }
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_EQ("outside", testing_support::ReadTextFile(outside.File("keep.txt")));
  EXPECT_EQ("outside", testing_support::ReadTextFile(outside.File("inner/keep2.txt")));

  // Without a "Prefetch" folder nothing is removed, and both are made.
  TempDir other;
  platform::MakeDirectories(other.File("Zelko"));
  WriteTextFile(other.File("Zelko/stays.txt"), "x");
  app::CleanPrefetchCopy(other.path());
  EXPECT_TRUE(Exists(other.File("Zelko/stays.txt")));
  EXPECT_TRUE(platform::IsDirectory(other.File("Zelko/Prefetch")));
}

}  // namespace
}  // namespace app_test
