#pragma once
// The argument vector that starts one scenario script from its stored
// command line. The stored text is split into arguments first (Windows-style
// quoting), and only then are environment references expanded and
// "$IPADDRESS" replaced, argument by argument, so that no value can add
// arguments or reach a shell. A ".bat" script runs through /bin/sh.
//
// Refused (InvalidArgument, with a reason for the log):
//  - an empty command;
//  - a command that uses "$IPADDRESS" while the address is neither empty
//    (the placeholder then becomes the empty text) nor a plain IPv4 or IPv6
//    address;
//  - a program that does not lie below BENCHMARK_DIR (after following links),
//    since only the benchmark's own scripts may run.

#include <string>
#include <vector>

#include "platform/status.h"

namespace harness {

constexpr const char* kIpAddressPlaceholder = "$IPADDRESS";

platform::Status BuildScriptCommand(const std::string& stored_command, const std::string& ip_address,
                                    std::vector<std::string>* argv);

}  // namespace harness
