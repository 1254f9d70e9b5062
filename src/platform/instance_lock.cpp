#include "platform/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "platform/expand_path.h"

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Status InstanceLock::TryTake(const std::string& path) {
  Release();
  // Read access is all a lock needs, also on a folder. Not inherited by the
  // programs a run starts: one that outlived its run would keep the
  // installation locked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::IOError("cannot open " + path + " to lock it: " + std::strerror(errno));
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Status::Ok();
    return Status::IOError("cannot lock " + path + ": " + std::strerror(error));
  }
  fd_ = fd;
  return Status::Ok();
}

void InstanceLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  fd_ = -1;
}

std::string InstallationLockPath() { return ExpandPath("%BENCHMARK_DIR%/Config"); }

std::string InstallationInUse(const std::string& benchmark_dir) {
  return "another instance of the program or a run tool is using the installation " + benchmark_dir;
}

}  // namespace platform
