#pragma once
// A fault that must pass once (a read the disk refuses once and answers
// next), for code a test runs inside its own process: the test runs one
// test of its own program again in a child process with the file-fault shim
// (tests/e2e/file_fault_shim.c) preloaded. The child's test is named
// DISABLED_..., so that it runs only when asked for, and skips unless
// kFaultChildVariable holds what its parent gave it.

#include <unistd.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_environment.h"

namespace testing_support {

constexpr const char* kFaultChildVariable = "VANTREL_TEST_FAULT_CHILD";

// The n-th call of a kind on a file whose path holds `path_text` fails
// once, or with `onward` every later one too (a disk that stays refusing).
struct FileFault {
  std::string path_text;
  std::string call = "read";
  int at = 1;
  std::string errno_name = "EIO";
  bool onward = false;  // every later such call fails too
};

struct FaultChildOutcome {
  int exit_code = -1;  // the child's: 0 when its test passed
  bool fired = false;  // the fault was met
  std::string output;  // what the child printed, for the failure message
};

// Runs the test `suite.name` of this program in a child with the fault, and
// `child_value` in kFaultChildVariable for it to find its files by.
inline FaultChildOutcome RunTestUnderFileFault(const std::string& test_name, const FileFault& fault,
                                               const std::string& child_value) {
  FaultChildOutcome outcome;
  char program[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return outcome;
  const std::string program_path(program, static_cast<size_t>(length));
  const TempDir notes;
  const std::string fired = notes.File("fired");
  const ProcessResult result = RunProcess({
      "env",
      "LD_PRELOAD=" + TestsDir() + "/libvantrel_file_fault_shim.so",
      // The sanitizer's runtime need not come first: the shim is not sanitized.
      "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
      "VANTREL_FAULT_PATH=" + fault.path_text,
      "VANTREL_FAULT_CALL=" + fault.call,
      "VANTREL_FAULT_AT=" + std::to_string(fault.at),
      "VANTREL_FAULT_ERRNO=" + fault.errno_name,
      std::string("VANTREL_FAULT_ONWARD=") + (fault.onward ? "1" : "0"),
      "VANTREL_FAULT_FIRED=" + fired,
      std::string(kFaultChildVariable) + "=" + child_value,
      // Only the test program meets the fault, not the tools it runs.
      "VANTREL_FAULT_PROGRAM=" + program_path.substr(program_path.rfind('/') + 1),
      program_path,
      "--gtest_filter=" + test_name,
      "--gtest_also_run_disabled_tests",
  });
  outcome.exit_code = result.exit_code;
  outcome.output = result.output + result.errors;
  outcome.fired = !ReadTextFile(fired).empty();
  return outcome;
}

}  // namespace testing_support
