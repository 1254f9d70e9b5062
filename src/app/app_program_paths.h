#pragma once
// Where the running program lies, from the way it was started (its first
// argument) and the working folder: the folder becomes the working folder
// at start-up and, with the file, the command that starts the program again
// after a reboot.

#include <string>

namespace app {

// The folder of the program file `argv0`: its folder part when it is an
// absolute path, else that of `cwd` joined with it when that file exists;
// empty when not found.
std::string ProgramFolderFrom(const std::string& argv0, const std::string& cwd);

// The same rule for the full path of the program file. A doubled backslash
// in `argv0` counts as one, as a Windows-style start would write it.
std::string ProgramFullPathFrom(const std::string& argv0, const std::string& cwd);

// The running executable's full path as the system knows it; empty when
// it cannot be read. For a program found through PATH, whose first
// argument is a bare name that the rule above cannot place.
std::string RunningExecutablePath();

}  // namespace app
