#pragma once
// Runs an independent tool (the sqlcipher shell, openssl, xmllint, python3 ...)
// for a test, with the given standard input, and collects its output.

#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int exit_code = -1;  // -1 when it could not run or died of a signal
  std::string output;  // standard output
  std::string errors;  // standard error
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = std::string());

}  // namespace testing_support
