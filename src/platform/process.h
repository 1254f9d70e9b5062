#pragma once
// Running a command and waiting for it. Commands are argument vectors and
// never pass through a shell. A ".bat" file (the installation's batch files)
// is a POSIX shell script and runs as "/bin/sh file args...".
//
// Windows exit codes are 32 bits, Linux ones 8: the child finds in
// VANTREL_STATUS_FILE the name of a file where it may write its full exit
// status as decimal text (signed, or unsigned up to 4294967295) and then exit
// non-zero; the written status then wins over the 8-bit one. A child that
// exits 0 has succeeded whatever the file holds. A child killed by a signal
// reports -1.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/environment.h"

#include "platform/status.h"

namespace platform {

constexpr const char* kStatusFileVariable = env::kStatusFile;

struct RunOptions {
  // The child's working folder; the caller's when empty.
  std::string working_dir;
  // Capture standard output into RunResult::output; otherwise the child
  // shares the caller's standard output.
  bool capture_output = true;
  // At most this many bytes of output are kept; the rest is still read (so
  // a large output can never block the child) and dropped.
  size_t output_limit = static_cast<size_t>(-1);
};

struct RunResult {
  int exit_status = -1;  // 32-bit status; -1 when killed by a signal
  std::string output;    // standard output, raw bytes
};

// Starts argv[0] (looked up on PATH when it holds no '/') with the given
// arguments, standard input empty, reads its output while it runs and waits
// without a time limit for it to end. An error when argv is empty or the
// program cannot be started; then `result` holds exit status -1.
Status RunCommand(const std::vector<std::string>& argv, const RunOptions& options, RunResult* result);

// The argument vector of a Windows-style command line: white space separates
// arguments, a pair of double quotes groups text with spaces (as in
// "\"C:\\Program Files\\x.exe\" /a b"); the quotes themselves are dropped and
// backslashes are kept as they are.
std::vector<std::string> SplitCommandLine(const std::string& command_line);

// The argument vector that really runs `argv`: a ".bat" file (any case)
// becomes "/bin/sh" followed by argv, an emulated Windows program (cmd,
// netsh, ...) the emulator (windows_programs.h); anything else is unchanged.
std::vector<std::string> ResolveBatchFile(const std::vector<std::string>& argv);

// Whether `path` names a ".bat" file (any case), which runs through /bin/sh.
bool IsBatchFile(const std::string& path);

}  // namespace platform
