#pragma once
// A small ext4 file system, made fresh in an image file and mounted on a
// folder for the object's lifetime: the file system that gives a removed
// entry's inode number to the next entry made, and keeps birth times.
// Making and mounting one needs mkfs.ext4 and root; where it cannot be
// done, error() says why and the test that needs one skips with that text.
//
// A test may also do to it what a real disk does to a run: fill it to its
// last block and free it again, have the kernel turn it read-only as it
// does on a disk error (mounted with "errors=remount-ro"), and check it and
// mount it read-write again as an administrator would.

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/mounted_folder.h"
#include "support/process.h"

namespace testing_support {

struct Ext4Options {
  std::string size = "16M";
  // Added to "loop" (e.g. "errors=remount-ro").
  std::string mount_options;
};

class Ext4Image : public MountedFolder {
 public:
  // Makes `image` and mounts it on `folder`, which must exist and be
  // empty. No blocks are kept for root: a run as root fills it whole.
  Ext4Image(const std::string& image, const std::string& folder, const Ext4Options& options = {})
      : MountedFolder(folder), image_(image), folder_(folder), options_(options) {
    const ProcessResult made = RunProcess(
        {"sh", "-c", "truncate -s \"$1\" \"$0\" && mkfs.ext4 -q -F -m 0 \"$0\"", image, options.size});
    if (made.exit_code != 0) {
      Fail("no ext4 image can be made at " + image + ": " + made.errors);
      return;
    }
    const std::string error = Mount();
    if (!error.empty()) Fail(error);
  }

  // Fills the file system to its last block (a file of the test's own),
  // or frees that room again. False when it could not.
  bool Fill() {
    std::FILE* filler = std::fopen(FillerPath().c_str(), "w");
    if (filler == nullptr) return false;
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    // The last bytes a whole block no longer held.
    while (std::fwrite("f", 1, 1, filler) == 1 && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
    return true;
  }
  bool Free() { return ::unlink(FillerPath().c_str()) == 0; }

  // The kernel turns the file system read-only as on a disk error (ext4's
  // own error trigger). False when it could not be asked.
  bool TurnReadOnly() {
    const ProcessResult device = RunProcess({"findmnt", "-n", "-o", "SOURCE", "--target", folder_});
    std::string name = device.output.substr(0, device.output.find('\n'));
    name = name.substr(name.rfind('/') + 1);
    std::FILE* trigger = std::fopen(("/sys/fs/ext4/" + name + "/trigger_fs_error").c_str(), "w");
    if (trigger == nullptr) return false;
    const bool asked = std::fputs("1", trigger) >= 0;
    return std::fclose(trigger) == 0 && asked;
  }

  // Whether writes to it are refused as on a read-only file system now.
  bool IsReadOnly() const {
    const ProcessResult options = RunProcess({"findmnt", "-n", "-o", "OPTIONS", "--target", folder_});
    return options.output.rfind("ro,", 0) == 0 || options.output.find("emergency_ro") != std::string::npos;
  }

  // Unmounts it, checks and mends it (e2fsck) and mounts it read-write
  // again. Empty when done, else what failed.
  std::string CheckAndMountAgain() {
    if (::umount2(folder_.c_str(), 0) != 0) return "the file system on " + folder_ + " cannot be unmounted";
    Unmounted();
    const ProcessResult checked = RunProcess({"e2fsck", "-f", "-y", image_});
    // 0: clean, 1: mended.
    if (checked.exit_code != 0 && checked.exit_code != 1) return "e2fsck failed: " + checked.output + checked.errors;
    return Mount();
  }

 private:
  std::string FillerPath() const { return folder_ + "/.filler"; }

  std::string Mount() {
    const std::string options = "loop" + (options_.mount_options.empty() ? "" : "," + options_.mount_options);
    const ProcessResult mounted = RunProcess({"mount", "-o", options, image_, folder_});
    if (mounted.exit_code != 0) {
      return "an ext4 image cannot be mounted on " + folder_ +
             " (mounting one needs root and a loop device): " + mounted.errors;
    }
    Mounted();
    return std::string();
  }

  std::string image_;
  std::string folder_;
  Ext4Options options_;
};

}  // namespace testing_support
