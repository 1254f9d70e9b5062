#pragma once
// Where the emulated machine keeps the Windows programs the system starts
// (the system information tool, ...): the machine profile
// "<machine root>/windows/programs" maps a program's Windows name to the
// absolute path of the program that stands in for it. The system runs them by
// that path, never by a bare name looked up on PATH.

#include <string>

#include "platform/status.h"

namespace platform {

constexpr const char* kSystemInformationProgram = "msinfo32";

// The absolute path registered for the program; NotFound when the machine
// names none, InvalidArgument when the entry is not an absolute path.
Status WindowsProgramPath(const std::string& name, std::string* path);

// Registers (or replaces) the program's path in the machine root's profile.
Status RegisterWindowsProgram(const std::string& machine_root, const std::string& name, const std::string& path);

}  // namespace platform
