#pragma once
// The Windows programs that the system starts (the command interpreter, netsh,
// sc, ping, powercfg, rundll32) do not exist here: one emulator in the
// program's folder, "vantrel-winprog", plays each of them over the emulated
// machine, with Windows' command lines and output formats. It never runs a
// host program and never changes the host.

#include <string>
#include <vector>

namespace platform {

constexpr const char* kWindowsProgramEmulator = "vantrel-winprog";

// The emulated program's plain name ("netsh" for a path ending in
// "NETSH.EXE", in any case), or empty when `program` is not one of them.
std::string EmulatedWindowsProgram(const std::string& program);

// argv with an emulated Windows program replaced by the emulator:
// {"<program folder>/vantrel-winprog", "<name>", args...}; anything else
// unchanged.
std::vector<std::string> ResolveWindowsProgram(const std::vector<std::string>& argv);

}  // namespace platform
