#pragma once
// Marks a file or folder immutable (chattr +i) for the object's lifetime:
// even the superuser the tests may run as cannot write it then. Where the
// file system has no such attribute, made() is false and the caller skips.

#include <string>
#include <utility>

#include "support/process.h"

namespace testing_support {

class Immutable {
 public:
  explicit Immutable(std::string path) : path_(std::move(path)) {
    made_ = RunProcess({"chattr", "+i", path_}).exit_code == 0;
  }
  ~Immutable() {
    if (made_) RunProcess({"chattr", "-i", path_});
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool made() const { return made_; }

 private:
  std::string path_;
  bool made_ = false;
};

}  // namespace testing_support
