#pragma once
// A file system mounted on a folder for the object's lifetime, for tests
// that need one of a kind the machine's own folders may not be. Mounting
// needs root; where it cannot be done, error() says why and the test that
// needs one skips with that text.

#include <sys/mount.h>

#include <string>

namespace testing_support {

class MountedFolder {
 public:
  MountedFolder(const MountedFolder&) = delete;
  MountedFolder& operator=(const MountedFolder&) = delete;

  // Empty once mounted as the test needs it.
  const std::string& error() const { return error_; }

 protected:
  explicit MountedFolder(const std::string& folder) : folder_(folder) {}
  ~MountedFolder() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }

  // Says the file system is mounted, to be taken away with the object, or
  // that it no longer is.
  void Mounted() { mounted_ = true; }
  void Unmounted() { mounted_ = false; }
  void Fail(const std::string& error) { error_ = error; }

 private:
  std::string folder_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace testing_support
