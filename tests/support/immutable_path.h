#pragma once
// Makes a file or folder take no write for the object's lifetime. As the
// superuser, whom modes do not stop, it is marked immutable (chattr +i); as
// anyone else, who may not set that mark, its write permission is taken away
// and given back afterwards. made() is false when that failed.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "support/process.h"

namespace testing_support {

class Immutable {
 public:
  explicit Immutable(std::string path) : path_(std::move(path)) {
    if (::geteuid() == 0) {
      made_ = RunProcess({"chattr", "+i", path_}).exit_code == 0;
      marked_ = made_;
      return;
    }
    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0) return;
    mode_ = status.st_mode & 07777;
    made_ = ::chmod(path_.c_str(), mode_ & ~mode_t{0222}) == 0;
  }
  ~Immutable() {
    if (!made_) return;
    if (marked_) {
      RunProcess({"chattr", "-i", path_});
    } else {
      ::chmod(path_.c_str(), mode_);
    }
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool made() const { return made_; }

 private:
  std::string path_;
  bool made_ = false;
  bool marked_ = false;
  mode_t mode_ = 0;
};

}  // namespace testing_support
