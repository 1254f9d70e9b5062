/*
 * Recognises a few Windows program names and rewrites their command lines to run the emulator
 * instead. The name is matched without folder, case or ".exe".
 */
#include "platform/windows_programs.h"

#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/text.h"

namespace platform {

std::string EmulatedWindowsProgram(const std::string& program) {
  static const char* const kPrograms[] = {"cmd", "netsh", "sc", "ping", "powercfg", "rundll32"};
  std::string name = program;
  // Either slash ends a folder: "C:\Windows\NETSH.EXE" is cut to "NETSH.EXE", then becomes
  // "netsh".
  const size_t cut = name.find_last_of("\\/");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  name = AsciiLower(name);
  // The length test keeps a bare ".exe" from becoming an empty name.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  for (const char* known : kPrograms) {
    if (name == known) return name;
  }
  return std::string();
}

std::vector<std::string> ResolveWindowsProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return argv;
  const std::string name = EmulatedWindowsProgram(argv[0]);
  if (name.empty()) return argv;
  std::vector<std::string> resolved{JoinPath(ProgramFolder(), kWindowsProgramEmulator), name};
  // The original argv[0] is dropped, as the plain name already stands in its place.
  resolved.insert(resolved.end(), argv.begin() + 1, argv.end());
  return resolved;
}

}  // namespace platform
