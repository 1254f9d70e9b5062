/*
 * Turns the arguments into a list of operands, or ends the process with the usage text when they
 * ask for help or do not fit.
 */
#include "command_line.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

std::vector<std::string> ReadCommandLine(int argc, char** argv, const char* usage, size_t least, size_t most) {
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Tested before the dash check, which would refuse it; "--help" beside another argument is
    // refused.
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
      std::fputs(usage, stdout);
      std::exit(0);
    }
    if (argument.empty() || argument[0] == '-') RefuseCall(usage);
    operands.push_back(argument);
  }
  if (operands.size() < least || operands.size() > most) RefuseCall(usage);
  return operands;
}

void RefuseCall(const char* usage) {
  std::fputs(usage, stderr);
  std::exit(2);
}

}  // namespace bench
