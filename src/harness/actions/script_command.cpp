/*
 * Turns a stored command line into the argument vector that starts a script. The line is split
 * first, then each argument is expanded and given the IP address, so a value containing blanks
 * stays one argument. The program is resolved to a path and must lie inside the benchmark folder.
 * Batch files are read and passed to the shell as text, while other programs go through
 * ResolveBatchFile. On failure argv is left untouched.
 */
#include "harness/actions/script_command.h"

#include <arpa/inet.h>
#include <stdlib.h>

#include "platform/environment.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/path_inside.h"
#include "platform/process.h"

namespace harness {
namespace {

bool IsIpAddress(const std::string& text) {
  // Large enough for either family: an IPv6 address takes 16 bytes, an IPv4 address 4.
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// Replaces every occurrence; the address holds no placeholder of its own.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  // The search resumes behind the inserted text, so that text is never scanned again. With an
  // empty replacement the string shrinks at each step, so the loop still ends.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

platform::Status BuildScriptCommand(const std::string& stored_command, const std::string& ip_address,
                                    std::vector<std::string>* argv) {
  std::vector<std::string> args = platform::SplitCommandLine(stored_command);
  if (args.empty()) return platform::Status::InvalidArgument("the script has no command line");
  for (std::string& arg : args) {
    arg = platform::ExpandPath(arg);
    // The address is checked only when an argument uses it, so a malformed one does not stop a
    // script without the placeholder.
    if (arg.find(kIpAddressPlaceholder) == std::string::npos) continue;
    // The controller sends the address empty when it has none: the
    // placeholder then stands for nothing. Any other address must be one.
    if (!ip_address.empty() && !IsIpAddress(ip_address)) {
      return platform::Status::InvalidArgument("the wireless IP address \"" + ip_address + "\" is not an IP address");
    }
    arg = ReplaceAll(arg, kIpAddressPlaceholder, ip_address);
  }
  const std::string folder = platform::env::BenchmarkDir();
  std::string program = platform::ResolvePath(args[0]);
  if (program.empty()) return platform::Status::NotFound("cannot find the program " + args[0]);
  if (!platform::IsInsideFolder(program, folder)) {
    return platform::Status::InvalidArgument("the program " + args[0] + " does not lie below BENCHMARK_DIR");
  }
  // Run exactly the file that was checked: a bare name would otherwise be
  // looked up on PATH when it starts.
  args[0] = program;
  if (!platform::IsBatchFile(program)) {
    *argv = platform::ResolveBatchFile(args);
    return platform::Status::Ok();
  }
  std::string text;
  const platform::Status read = platform::ReadFile(program, &text);
  if (!read.ok()) {
    return platform::Status::IOError("the script " + ScriptFileName(program) + " could not be read: " + read.message());
  }
  // An argument ends at its first NUL, so the shell would receive just the part of the script
  // before it.
  if (text.find('\0') != std::string::npos) {
    return platform::Status::InvalidArgument("the script " + ScriptFileName(program) + " is no text (it holds a NUL byte)");
  }
  *argv = {"/bin/sh", "-c", text};
  // After "-c" and the text, the shell takes the next argument as $0 and the rest as $1 onwards.
  // With args of program and "fast", the script sees the program's path as $0 and "fast" as $1.
  argv->insert(argv->end(), args.begin(), args.end());
  return platform::Status::Ok();
}

// Takes the first word of the command line and cuts it after the last slash or backslash:
// "tools/run.bat fast" gives "run.bat". An empty command line gives an empty name.
std::string ScriptFileName(const std::string& stored_command) {
  const std::vector<std::string> args = platform::SplitCommandLine(stored_command);
  if (args.empty()) return std::string();
  const size_t slash = args[0].find_last_of("/\\");
  return slash == std::string::npos ? args[0] : args[0].substr(slash + 1);
}

}  // namespace harness
