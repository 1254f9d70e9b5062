#pragma once
// The command line every benchmark answers, read first in main, before
// anything is made or started: "--help" (or "-h") alone prints the usage on
// standard output and ends the benchmark with status 0; a call it does not
// take gets the usage on standard error and status 2.

#include <string>
#include <vector>

namespace bench {

// The operands (arguments that do not start with "-"), between `least` and
// `most` of them; any other call is refused. `usage` starts with
// "usage: <program> ..." and ends with a line end.
std::vector<std::string> ReadCommandLine(int argc, char** argv, const char* usage, size_t least = 0,
                                         size_t most = 0);

// Ends the benchmark as a wrong call: the usage on standard error, status 2.
[[noreturn]] void RefuseCall(const char* usage);

}  // namespace bench
