#include "kits/pdf/aside_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kits::pdf {
namespace {

constexpr char kAsideSuffix[] = ".XXXXXX";
constexpr size_t kAsideSuffixLength = sizeof kAsideSuffix - 1;
// A sweeper may take a fresh aside file before its maker locks it; the
// maker then makes another. A handful of tries is plenty.
constexpr int kCreateAttempts = 8;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Reason(const std::string& what, int error_number) { return what + ": " + std::strerror(error_number); }

bool WriteAll(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;  // a write that makes no progress is a full disk
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

// Moves `from` to `to` unless `to` exists (a link there is not followed).
// File systems without the atomic form get link and unlink, which refuse an
// existing name the same way.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return synced;
}

bool IsAsideName(const std::string& name, const std::string& target_name) {
  return name.size() == target_name.size() + kAsideSuffixLength && name.compare(0, target_name.size(), target_name) == 0 &&
         name[target_name.size()] == '.';
}

}  // namespace

AsideFile::AsideFile(const std::string& target) : target_(target) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    path_ = target + kAsideSuffix;
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      error_ = Reason("cannot create a file beside " + target, errno);
      return;
    }
    // Held from here on: a sweeper that finds it unlocked takes it for a
    // dead process's leftover.
    struct stat info {};
    if (::flock(fd_, LOCK_EX) == 0 && ::fstat(fd_, &info) == 0 && info.st_nlink > 0) return;
    ::close(fd_);
    fd_ = -1;
  }
  error_ = "cannot hold a file beside " + target;
}

AsideFile::~AsideFile() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

bool AsideFile::Fail(const std::string& what, int error_number, std::string* error) {
  *error = Reason(what, error_number);
  if (fd_ >= 0) {
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
  }
  return false;
}

bool AsideFile::Place(const std::string& bytes, int mode, std::string* error) {
  if (fd_ < 0) {
    *error = error_;
    return false;
  }
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) return Fail("cannot set the mode of " + path_, errno, error);
  if (!WriteAll(fd_, bytes)) return Fail("cannot write " + path_, errno, error);
  // On the disk before it has its name: a power loss after the move must
  // not leave a name on a file whose bytes never arrived.
  if (::fsync(fd_) != 0) return Fail("cannot sync " + path_, errno, error);
  // Still open, so still held, while it moves.
  if (!MoveWithoutReplacing(path_, target_)) return Fail("cannot move the file into place at " + target_, errno, error);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || !SyncFolder(FolderOf(target_))) {
    const int saved = errno;
    // Whether the name lasts is unknown: better no document than a doubt.
    ::unlink(target_.c_str());
    *error = Reason("cannot finish " + target_, saved);
    return false;
  }
  return true;
}

void RemoveAbandonedAsideFiles(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string target_name = NameOf(target);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsAsideName(name, target_name)) continue;
    const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    // Only an unheld regular file of ours, and the one still under that name.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
      ::unlinkat(dir_fd, name.c_str(), 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace kits::pdf
