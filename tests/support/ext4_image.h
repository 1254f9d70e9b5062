#pragma once
// A small ext4 file system, made fresh in an image file and mounted on a
// folder for the object's lifetime: the file system that gives a removed
// entry's inode number to the next entry made, and keeps birth times.
// Making and mounting one needs mkfs.ext4 and root; where it cannot be
// done, error() says why and the test that needs one skips with that text.

#include <string>

#include "support/mounted_folder.h"
#include "support/process.h"

namespace testing_support {

class Ext4Image : public MountedFolder {
 public:
  // Makes `image` (16 MB) and mounts it on `folder`, which must exist and
  // be empty.
  Ext4Image(const std::string& image, const std::string& folder) : MountedFolder(folder) {
    const ProcessResult made = RunProcess({"sh", "-c", "truncate -s 16M \"$0\" && mkfs.ext4 -q -F \"$0\"", image});
    if (made.exit_code != 0) {
      Fail("no ext4 image can be made at " + image + ": " + made.errors);
      return;
    }
    const ProcessResult mounted = RunProcess({"mount", "-o", "loop", image, folder});
    if (mounted.exit_code != 0) {
      Fail("an ext4 image cannot be mounted on " + folder + " (mounting one needs root and a loop device): " +
           mounted.errors);
      return;
    }
    Mounted();
  }
};

}  // namespace testing_support
