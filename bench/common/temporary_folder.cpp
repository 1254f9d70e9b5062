/*
 * Makes a uniquely named folder and registers it for removal at exit, until the destructor removes
 * it.
 */
#include "temporary_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "exit_cleanup.h"
#include "interleaved_runs.h"

namespace bench {

TemporaryFolder::TemporaryFolder(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + name + "-XXXXXX";
  Check(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
  // mkdtemp has replaced the X's in place, so `pattern` now holds the real path.
  path_ = pattern;
  RememberFolder(path_);
}

TemporaryFolder::~TemporaryFolder() {
  // Removed before it is forgotten, so a signal midway still finds it registered.
  RemoveTree(path_.c_str());
  ForgetFolder(path_);
}

}  // namespace bench
