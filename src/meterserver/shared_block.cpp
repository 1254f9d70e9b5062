#include "meterserver/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/environment.h"

namespace meterserver {
namespace {

constexpr off_t kGuardByte = 0;
constexpr off_t kPresenceByte = 1;
constexpr off_t kStateByte = 2;

// Open-file-description locks belong to this descriptor, not to the process,
// so another descriptor of the same object (a test looking in, say) can
// close without dropping them.
bool Lock(int fd, off_t byte, short type, bool wait) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool SameObject(int fd, const std::string& name) {
  int current = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (current < 0) return false;
  struct stat a, b;
  bool same = ::fstat(fd, &a) == 0 && ::fstat(current, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  ::close(current);
  return same;
}

// The installation's folder with every link and "." resolved, so that
// however a process was handed BENCHMARK_DIR it finds the same block; the
// text as given when the folder cannot be resolved.
std::string ResolvedFolder(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return folder;
  std::string path = real;
  std::free(real);
  return path;
}

// 64-bit FNV-1a: a short, stable tag of a path (not a secret).
uint64_t PathTag(const std::string& path) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : path) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// What a block left over holds of a measurement that may still run (a
// handle the plug-in gave and no end took back): the handle and the plug-in
// that ends it; all else zero, as in a fresh block.
SharedMeterState LeftoverMeasurement(int fd, const struct stat& st) {
  SharedMeterState old;
  std::memset(&old, 0, sizeof old);
  SharedMeterState kept;
  std::memset(&kept, 0, sizeof kept);
  if (static_cast<size_t>(st.st_size) < sizeof old || ::pread(fd, &old, sizeof old, 0) != static_cast<ssize_t>(sizeof old)) {
    return kept;
  }
  old.meterHandle[kTextSize - 1] = '\0';
  if (old.meterHandle[0] == '\0') return kept;
  std::memcpy(kept.meterLibPath, old.meterLibPath, kTextSize);
  std::memcpy(kept.meterDir, old.meterDir, kTextSize);
  std::memcpy(kept.meterFileName, old.meterFileName, kTextSize);
  std::memcpy(kept.meterHandle, old.meterHandle, kTextSize);
  std::memcpy(kept.logPath, old.logPath, kTextSize);
  return kept;
}

}  // namespace

std::string SharedBlock::NameFromEnvironment() {
  const std::string name = platform::env::AmpwellSharedBlock();
  if (!name.empty()) return name[0] == '/' ? name : "/" + name;
  // One block per installation: its program and its scripts meet there,
  // while a second installation run from the same program folder keeps its
  // own measurement and its own database out of reach. Without an
  // installation there is no database to measure into, and so no block.
  const std::string installation = platform::env::BenchmarkDir();
  if (installation.empty()) return std::string();
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016" PRIx64, PathTag(ResolvedFolder(installation)));
  return std::string(kDefaultSharedBlockName) + "-" + tag;
}

platform::Status SharedBlock::Attach(const std::string& name) {
  Detach();
  if (name.empty()) return platform::Status::InvalidArgument("no installation names the shared block");
  // A detaching last user may remove the name between our open and our
  // guard lock; then the object we hold is orphaned and we start over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return platform::Status::IOError("cannot open shared block " + name + ": " + std::strerror(errno));
    if (!Lock(fd, kGuardByte, F_WRLCK, true)) {
      ::close(fd);
      return platform::Status::IOError("cannot lock shared block " + name + ": " + std::strerror(errno));
    }
    if (!SameObject(fd, name)) {
      ::close(fd);  // drops the guard lock with it
      continue;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
      ::close(fd);
      return platform::Status::Permission("shared block " + name + " belongs to another user or is open to others");
    }
    bool first = Lock(fd, kPresenceByte, F_WRLCK, false);
    if (first) {
      // Nobody is attached: whatever the object holds is left over, but a
      // measurement that may still run keeps what ends it.
      const SharedMeterState measurement = LeftoverMeasurement(fd, st);
      if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, sizeof(SharedMeterState)) != 0 ||
          ::pwrite(fd, &measurement, sizeof measurement, 0) != static_cast<ssize_t>(sizeof measurement)) {
        first = false;
      }
    }
    bool ok = (static_cast<size_t>(st.st_size) >= sizeof(SharedMeterState) && !first) ||
              ::ftruncate(fd, sizeof(SharedMeterState)) == 0;
    ok = ok && Lock(fd, kPresenceByte, F_RDLCK, true);
    void* memory = ok ? ::mmap(nullptr, sizeof(SharedMeterState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                      : MAP_FAILED;
    if (memory == MAP_FAILED) {
      int error = errno;
      ::close(fd);
      return platform::Status::IOError("cannot map shared block " + name + ": " + std::strerror(error));
    }
    Lock(fd, kGuardByte, F_UNLCK, false);
    name_ = name;
    fd_ = fd;
    state_ = static_cast<SharedMeterState*>(memory);
    return platform::Status::Ok();
  }
  return platform::Status::IOError("shared block " + name + " keeps being removed");
}

void SharedBlock::Detach() {
  if (fd_ < 0) return;
  Lock(fd_, kGuardByte, F_WRLCK, true);
  Lock(fd_, kPresenceByte, F_UNLCK, false);
  // The last one out removes the name, unless a measurement may still run:
  // the block then stays for the next configuration, which ends it.
  if (Lock(fd_, kPresenceByte, F_WRLCK, false) && state_->meterHandle[0] == '\0') ::shm_unlink(name_.c_str());
  ::munmap(state_, sizeof(SharedMeterState));
  ::close(fd_);  // drops every lock of this descriptor
  fd_ = -1;
  state_ = nullptr;
}

SharedBlock::Guard::Guard(SharedBlock* block) : block_(block) {
  block_->thread_lock_.lock();
  if (block_->fd_ >= 0) Lock(block_->fd_, kStateByte, F_WRLCK, true);
}

SharedBlock::Guard::~Guard() {
  if (block_->fd_ >= 0) Lock(block_->fd_, kStateByte, F_UNLCK, false);
  block_->thread_lock_.unlock();
}

}  // namespace meterserver
