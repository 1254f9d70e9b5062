#pragma once
// A RAM disk (ramfs) mounted on a folder for the object's lifetime: a file
// system that keeps names and bytes and nothing else, no extended
// attributes among them. Mounting needs root; where it cannot be done,
// error() says why and the test that needs one skips with that text.

#include <sys/mount.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace testing_support {

class RamDisk {
 public:
  // Mounts a RAM disk on `folder`, which must exist and be empty.
  explicit RamDisk(const std::string& folder) : folder_(folder) {
    if (::mount("none", folder.c_str(), "ramfs", 0, "mode=0700") != 0) {
      error_ = "a RAM disk (ramfs) cannot be mounted on " + folder + ": " + std::strerror(errno) +
               " (mounting one needs root)";
      return;
    }
    mounted_ = true;
    // What the case stands for: a file system that takes no mark at all.
    const std::string probe = folder + "/.probe";
    std::ofstream(probe) << "probe";
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0 || errno != ENOTSUP) {
      error_ = "the RAM disk on " + folder + " takes extended attributes here";
    }
    ::unlink(probe.c_str());
  }
  ~RamDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  RamDisk(const RamDisk&) = delete;
  RamDisk& operator=(const RamDisk&) = delete;

  // Empty once mounted and without extended attributes.
  const std::string& error() const { return error_; }

 private:
  std::string folder_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace testing_support
