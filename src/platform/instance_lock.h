#pragma once
// One process at a time on an installation: the program and the tools that
// drive a run each take the installation's lock before they change
// anything, and a start that cannot take it refuses. The lock is an
// exclusive flock on the installation's Config folder itself, taken without
// waiting and held while the object lives; the end of the process, however
// it ends, releases it. Nothing is made or left behind for it.

#include <string>

#include "platform/status.h"

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock on `path`, a file or folder that exists. Ok with held()
  // true: taken. Ok with held() false: another holder has it (another
  // process, or another lock object of this one). Not ok: `path` cannot be
  // opened or locked (the status says why); nothing is held then.
  Status TryTake(const std::string& path);
  bool held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

// What the installation BENCHMARK_DIR names is locked on: its Config folder.
std::string InstallationLockPath();

// What a start that finds the installation's lock held says, for people.
std::string InstallationInUse(const std::string& benchmark_dir);

}  // namespace platform
