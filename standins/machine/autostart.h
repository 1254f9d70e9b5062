#pragma once
// What Windows starts at log-on: the values of the "Run" keys of
// HKEY_LOCAL_MACHINE and then HKEY_CURRENT_USER, each in the order the
// values were created, as argument vectors. An unquoted program path with
// blanks is found as Windows finds it (see SplitRunValue).

#include <string>
#include <vector>

#include "platform/registry.h"

namespace machine {

struct AutostartCommand {
  std::string key;
  std::string name;
  std::string command_line;
  std::vector<std::string> argv;  // ".bat" files already resolved to /bin/sh
};

std::vector<AutostartCommand> ReadAutostartCommands(const platform::Registry& registry);

}  // namespace machine
