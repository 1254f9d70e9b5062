#pragma once
// Helpers shared by the XML suite: a log target that records what the XML
// layer logs, a scoped working directory, and the fixtures folder.

#include <unistd.h>
#include <wx/log.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/test_environment.h"

namespace xml_test {

inline std::string Fixture(const std::string& name) {
  return testing_support::SourceDir() + "/tests/core/xml/fixtures/" + name;
}

using testing_support::LogCapture;

class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& path) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr) throw std::runtime_error("getcwd failed");
    previous_ = buffer;
    if (::chdir(path.c_str()) != 0) throw std::runtime_error("chdir failed: " + path);
  }
  ~ScopedWorkingDirectory() { (void)::chdir(previous_.c_str()); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace xml_test
