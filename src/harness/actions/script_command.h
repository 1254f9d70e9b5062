#pragma once
// The argument vector that starts one scenario script from its stored
// command line. The stored text is split into arguments first (Windows-style
// quoting), and only then are environment references expanded and
// "$IPADDRESS" replaced, argument by argument, so that no value can add
// arguments or reach a shell. A ".bat" script runs through /bin/sh, which
// is handed the script's text (read here) rather than its file: a shell
// whose read of the file the disk refuses takes that for the script's end
// and exits 0 having run nothing, while a read refused here is told, and a
// passing refusal is read again. The script's path stays its "$0".
//
// Refused (InvalidArgument, with a reason for the log):
//  - an empty command;
//  - a command that uses "$IPADDRESS" while the address is neither empty
//    (the placeholder then becomes the empty text) nor a plain IPv4 or IPv6
//    address;
//  - a program that does not lie below BENCHMARK_DIR (after following links),
//    since only the benchmark's own scripts may run.
// A ".bat" script that cannot be read is an IOError naming it, with the
// system's reason; one that holds a NUL byte is no text (InvalidArgument).

#include <string>
#include <vector>

#include "platform/status.h"

namespace harness {

constexpr const char* kIpAddressPlaceholder = "$IPADDRESS";

platform::Status BuildScriptCommand(const std::string& stored_command, const std::string& ip_address,
                                    std::vector<std::string>* argv);

// The file name of the program a stored command line starts
// ("compress.bat" for "%BENCHMARK_DIR%/workloads/productivity/compress.bat").
std::string ScriptFileName(const std::string& stored_command);

}  // namespace harness
