// A benchmark that fails leaves nothing behind: its temporary folder goes
// whether a check of its own results ends it or a terminating signal does (a
// time limit around it). The file digest benchmark is made to fail at the
// step after its folder is filled: the openssl it starts is a stand-in of
// the case's that fails, or that first sends the benchmark SIGTERM.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::ProcessResult;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::TempDir;

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(BenchLeftoversTest, AFailingBenchmarkRemovesItsTemporaryFolder) {
  struct Case {
    const char* name;
    const char* openssl;  // the stand-in's script; BENCH_PID is the benchmark's process
    int exit_code;        // -1: ended by a signal
    const char* said;     // the start of what it says on stderr
  } cases[] = {
      {"a failed check", "exit 1", 1, "bench_crypto: BENCHMARK FAILED: openssl could not make the protected file"},
      {"a terminating signal", "kill -TERM \"$BENCH_PID\"; exit 1", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const std::string tools = temp.File("tools"), temporary = temp.File("Temporary");
    ASSERT_TRUE(std::filesystem::create_directory(tools));
    ASSERT_TRUE(std::filesystem::create_directory(temporary));
    testing_support::WriteTextFile(tools + "/openssl", std::string("#!/bin/sh\n") + c.openssl + "\n");
    ASSERT_EQ(::chmod((tools + "/openssl").c_str(), 0755), 0);
    ScopedEnv tmpdir("TMPDIR", temporary);
    const char* path = std::getenv("PATH");
    ScopedEnv stand_in_first("PATH", tools + ":" + (path != nullptr ? path : "/usr/bin:/bin"));

    // The shell hands its process over to the benchmark: $$ is its pid.
    const ProcessResult result = RunProcess(
        {"/bin/sh", "-c", "export BENCH_PID=$$; exec \"$0\" 1", testing_support::BinDir() + "/bench_crypto"});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.output << result.errors;
    EXPECT_EQ(result.errors.rfind(c.said, 0), 0u) << result.errors;
    EXPECT_EQ(Entries(temporary), std::vector<std::string>());
  }
}

}  // namespace
