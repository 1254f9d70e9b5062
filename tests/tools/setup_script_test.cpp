// The set-up's step that makes the decimal-comma test locale: when the
// locale cannot be made, the set-up fails and says why, so that the tests
// that need it never skip unseen. The machine's package and locale tools are
// stand-ins of each case's, first on the search path: every package is
// installed, the locale archive is a file of the case's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::ProcessResult;
using testing_support::RunProcess;
using testing_support::TempDir;
using testing_support::WriteTextFile;

void WriteProgram(const std::string& path, const std::string& body) {
  WriteTextFile(path, "#!/bin/sh\n" + body + "\n");
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(SetupScriptTest, ATestLocaleThatCannotBeMadeFailsTheSetUpAndSaysWhy) {
  struct Case {
    const char* name;
    const char* archive;    // the locales listed before the set-up runs
    const char* localedef;  // the stand-in's script; $ARCHIVE is the list
    int exit_code;
    const char* said;  // part of stderr; "" for nothing at all
  } cases[] = {
      {"the locale is there already", "C\nde_DE.utf8\n", "echo called >> \"$ARCHIVE.calls\"; exit 4", 0, ""},
      {"localedef makes it", "C\n", "echo de_DE.utf8 >> \"$ARCHIVE\"", 0, ""},
      // Warnings alone end localedef with 1; the locale is made all the same.
      {"localedef warns and makes it", "C\n", "echo de_DE.utf8 >> \"$ARCHIVE\"; echo 'warnings' >&2; exit 1", 0, ""},
      {"localedef fails", "C\nPOSIX\n",
       "echo \"cannot open locale definition file 'de_DE'\" >&2; exit 4", 1,
       "setup: cannot make the locale de_DE.UTF-8 that the decimal-comma tests need\n"
       "localedef: cannot open locale definition file 'de_DE'\n"},
      {"localedef ends well but makes nothing", "C\n", "exit 0", 1,
       "setup: cannot make the locale de_DE.UTF-8 that the decimal-comma tests need\n"},
  };
  // Each case in a folder of its own, all side by side: the set-up asks for
  // every package in turn, which takes a while on a busy machine.
  const size_t count = sizeof cases / sizeof cases[0];
  std::vector<std::unique_ptr<TempDir>> folders;
  std::vector<std::vector<std::string>> calls;
  const char* path = std::getenv("PATH");
  for (const Case& c : cases) {
    folders.push_back(std::make_unique<TempDir>());
    const std::string tools = folders.back()->File("tools"), archive = folders.back()->File("archive");
    ASSERT_TRUE(std::filesystem::create_directory(tools));
    WriteTextFile(archive, c.archive);
    WriteProgram(tools + "/dpkg-query", "printf 'install ok installed'");
    WriteProgram(tools + "/locale", "[ \"$1\" = -a ] && cat \"$ARCHIVE\"");
    WriteProgram(tools + "/localedef", c.localedef);
    WriteProgram(tools + "/sudo", "exec \"$@\"");
    WriteProgram(tools + "/apt-get", "echo \"apt-get was called\" >&2; exit 100");
    calls.push_back({"env", "PATH=" + tools + ":" + (path != nullptr ? path : "/usr/bin:/bin"), "ARCHIVE=" + archive,
                     testing_support::SourceDir() + "/scripts/setup"});
  }
  std::vector<ProcessResult> results(count);
  std::vector<std::thread> runs;
  for (size_t i = 0; i < count; ++i) runs.emplace_back([&, i] { results[i] = RunProcess(calls[i]); });
  for (std::thread& run : runs) run.join();

  for (size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    const ProcessResult& result = results[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.errors;
    EXPECT_EQ(result.output, "");
    if (*c.said == '\0') {
      EXPECT_EQ(result.errors, "");
    } else {
      EXPECT_EQ(result.errors, c.said);
    }
    // A locale already there is not made again.
    EXPECT_FALSE(std::filesystem::exists(folders[i]->File("archive.calls")));
  }
}

}  // namespace
