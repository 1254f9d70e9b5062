#include "autostart.h"

#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/process.h"

namespace machine {
namespace {

const char* const kRunKeys[] = {
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a Run value into its argument vector. A program path with blanks
// that is not in quotes is read as Windows reads it: the words are joined
// up to the longest run that names an existing program, and the rest are
// its arguments. The longest match comes first so that a shorter program
// placed beside the folder ("C:\Program") cannot take over the command.
std::vector<std::string> SplitRunValue(const std::string& line) {
  std::vector<std::string> argv = platform::SplitCommandLine(line);
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (argv.empty() || line[start] == '"') return argv;
  for (size_t end = line.size(); end > start; --end) {
    if (end < line.size() && !IsBlank(line[end])) continue;
    if (IsBlank(line[end - 1])) continue;
    const std::string program = line.substr(start, end - start);
    if (program.find('"') != std::string::npos) break;
    if (!platform::IsRegularFile(program)) continue;
    std::vector<std::string> split = platform::SplitCommandLine(line.substr(end));
    split.insert(split.begin(), program);
    return split;
  }
  return argv;
}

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
      std::vector<std::string> argv = platform::ResolveBatchFile(SplitRunValue(line));
      if (argv.empty()) continue;
      commands.push_back({key, name, line, argv});
    }
  }
  return commands;
}

}  // namespace machine
