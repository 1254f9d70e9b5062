#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/try_again.h"

namespace platform {
namespace {

std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

Status WriteAll(int fd, const std::string& contents) {
  size_t written = 0;
  while (written < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::IOError(std::string("write failed: ") + std::strerror(errno));
    }
    written += static_cast<size_t>(n);
  }
  return Status::Ok();
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string JoinPath(const std::string& base, const std::string& leaf) {
  if (base.empty()) return leaf;
  if (leaf.empty()) return base;
  bool base_slash = base.back() == '/';
  bool leaf_slash = leaf.front() == '/';
  if (base_slash && leaf_slash) return base + leaf.substr(1);
  if (base_slash || leaf_slash) return base + leaf;
  return base + "/" + leaf;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

Status StatPathOnce(const std::string& path, bool follow_links, PathKind* kind) {
  struct stat st;
  if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      *kind = PathKind::kMissing;
      return Status::Ok();
    }
    return Status::IOError(ErrnoText("cannot look at", path));
  }
  *kind = S_ISREG(st.st_mode) ? PathKind::kRegularFile : S_ISDIR(st.st_mode) ? PathKind::kDirectory : PathKind::kOther;
  return Status::Ok();
}

}  // namespace

Status StatPath(const std::string& path, PathKind* kind) {
  Status status;
  TryAgainOnce([&] {
    status = StatPathOnce(path, true, kind);
    return status.ok();
  });
  return status;
}

Status StatName(const std::string& path, PathKind* kind) {
  Status status;
  TryAgainOnce([&] {
    status = StatPathOnce(path, false, kind);
    return status.ok();
  });
  return status;
}

namespace {

// One open and read of the whole file: a missing file is NotFound, any
// other refusal of the open or of a read is an IOError, never a short or
// empty text.
Status ReadFileOnce(const std::string& path, std::string* contents) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Status::NotFound(ErrnoText("cannot open", path));
    return Status::IOError(ErrnoText("cannot open", path));
  }
  std::string text;
  char buffer[64 * 1024];
  Status status;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      status = Status::IOError(ErrnoText("cannot read", path));
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (status.ok()) *contents = std::move(text);
  return status;
}

}  // namespace

Status ReadFile(const std::string& path, std::string* contents) {
  if (IsDirectory(path)) return Status::InvalidArgument(path + " is a folder, not a file");
  // A disk that refuses one open or read may answer the next: a passing
  // fault must not leave the caller without a file it has.
  Status status;
  TryAgainOnce([&] {
    status = ReadFileOnce(path, contents);
    return status.ok() || status.IsNotFound();
  });
  return status;
}

Status MakeDirectories(const std::string& path) {
  if (path.empty() || IsDirectory(path)) return Status::Ok();
  std::string parent = ParentOf(path);
  if (parent != path) {
    Status s = MakeDirectories(parent);
    if (!s.ok()) return s;
  }
  // A folder the disk refuses to make once is asked for again: one refusal
  // must not leave a run without the folder its files go to.
  Status status;
  TryUpToThreeTimes([&] {
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
      status = Status::Ok();
      return true;
    }
    status = Status::IOError(ErrnoText("cannot create folder", path));
    return false;
  });
  return status;
}

Status RemoveEmptyFolder(const std::string& path) {
  Status status;
  TryUpToThreeTimes([&] {
    if (::rmdir(path.c_str()) == 0 || errno == ENOENT) {
      status = Status::Ok();
      return true;
    }
    status = Status::IOError(ErrnoText("cannot remove folder", path));
    return false;
  });
  return status;
}

Status WriteFileAtomically(const std::string& path, const std::string& contents, int mode) {
  std::string temp = path + ".tmp." + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return Status::IOError(ErrnoText("cannot create", temp));
  Status s = WriteAll(fd, contents);
  if (s.ok() && ::fsync(fd) != 0) s = Status::IOError(ErrnoText("cannot flush", temp));
  ::fchmod(fd, mode);
  // A close that fails may be the first word of a write that was lost (a
  // network file system says so only here): the file is not taken.
  if (::close(fd) != 0 && s.ok()) s = Status::IOError(ErrnoText("cannot close", temp));
  if (s.ok() && ::rename(temp.c_str(), path.c_str()) != 0) {
    s = Status::IOError(ErrnoText("cannot replace", path));
  }
  if (!s.ok()) {
    ::unlink(temp.c_str());
    return s;
  }
  // The rename itself made durable: until the folder is flushed, a power
  // loss may bring the old contents back, so a refused flush fails the write
  // (the contents are whole under the name; a try again rewrites them).
  const int dir = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Status::IOError(ErrnoText("cannot open the folder of", path));
  if (::fsync(dir) != 0) s = Status::IOError(ErrnoText("cannot flush the folder of", path));
  if (::close(dir) != 0 && s.ok()) s = Status::IOError(ErrnoText("cannot close the folder of", path));
  return s;
}

Status WriteFileAtomicallyWithTries(const std::string& path, const std::string& contents, int mode) {
  Status status;
  TryUpToThreeTimes([&] {
    status = WriteFileAtomically(path, contents, mode);
    return status.ok();
  });
  return status;
}

namespace {

// One write of the whole file under its own name (made or cut to nothing
// first), each call's answer read, the close's too.
Status WriteFileInPlaceOnce(const std::string& path, const std::string& contents, int mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return Status::IOError(ErrnoText("cannot open", path));
  Status s = WriteAll(fd, contents);
  if (!s.ok()) s = Status::IOError("cannot write " + path + ": " + s.message());
  if (::close(fd) != 0 && s.ok()) s = Status::IOError(ErrnoText("cannot close", path));
  return s;
}

}  // namespace

Status WriteFileInPlaceWithTries(const std::string& path, const std::string& contents, int mode) {
  Status status;
  TryUpToThreeTimes([&] {
    status = WriteFileInPlaceOnce(path, contents, mode);
    return status.ok();
  });
  return status;
}

Status FileLock::Acquire(const std::string& lock_path, FileLock* lock) {
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Status::IOError(ErrnoText("cannot open lock", lock_path));
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    Status s = Status::IOError(ErrnoText("cannot lock", lock_path));
    ::close(fd);
    return s;
  }
  *lock = FileLock();
  lock->fd_ = fd;
  return Status::Ok();
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

}  // namespace platform
