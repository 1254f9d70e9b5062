#include "autostart.h"

#include "platform/expand_path.h"
#include "platform/process.h"

namespace machine {
namespace {

const char* const kRunKeys[] = {
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
};

}  // namespace

std::vector<AutostartCommand> ReadAutostartCommands(const platform::Registry& registry) {
  std::vector<AutostartCommand> commands;
  for (const char* key : kRunKeys) {
    std::vector<std::string> names;
    if (!registry.ListValues(key, &names).ok()) continue;
    for (const std::string& name : names) {
      platform::RegValue value;
      if (!registry.GetValue(key, name, &value).ok()) continue;
      std::string line;
      if (value.type == platform::RegType::kSz) line = value.text;
      else if (value.type == platform::RegType::kExpandSz) line = platform::ExpandPath(value.text);
      else continue;
      // The command line is split here, never handed to a shell.
      std::vector<std::string> argv = platform::ResolveBatchFile(platform::SplitCommandLine(line));
      if (argv.empty()) continue;
      commands.push_back({key, name, line, argv});
    }
  }
  return commands;
}

}  // namespace machine
