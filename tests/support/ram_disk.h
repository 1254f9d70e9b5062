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

#include "support/mounted_folder.h"

namespace testing_support {

class RamDisk : public MountedFolder {
 public:
  // Mounts a RAM disk on `folder`, which must exist and be empty.
  explicit RamDisk(const std::string& folder) : MountedFolder(folder) {
    if (::mount("none", folder.c_str(), "ramfs", 0, "mode=0700") != 0) {
      Fail("a RAM disk (ramfs) cannot be mounted on " + folder + ": " + std::strerror(errno) +
           " (mounting one needs root)");
      return;
    }
    Mounted();
    // What the case stands for: a file system that takes no mark at all.
    const std::string probe = folder + "/.probe";
    std::ofstream(probe) << "probe";
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0 || errno != ENOTSUP) {
      Fail("the RAM disk on " + folder + " takes extended attributes here");
    }
    ::unlink(probe.c_str());
  }
};

}  // namespace testing_support
