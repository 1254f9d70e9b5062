#include "platform/held_entry.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

constexpr char kRandomPart[] = "XXXXXX";
constexpr size_t kRandomLength = sizeof kRandomPart - 1;
// The mark's value is the entry's own name: a marked entry copied or renamed
// by hand is not taken for the program's.
constexpr char kMarkAttribute[] = "user.vantrel.held";
// A sweeper may take a fresh entry between its marking and the maker's
// check; the maker then makes another. A handful of tries is plenty.
constexpr int kMakeAttempts = 8;

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the entry and returns a descriptor on it (-1 on failure); `pattern`
// receives the name made.
int Make(EntryKind kind, std::string* pattern, int suffix_length) {
  if (kind == EntryKind::kFile) return ::mkostemps(pattern->data(), suffix_length, O_CLOEXEC);
  if (::mkdtemp(pattern->data()) == nullptr) return -1;  // mkdtemp makes it 0700
  return ::open(pattern->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void Remove(EntryKind kind, const std::string& path) {
  if (kind == EntryKind::kFile) {
    ::unlink(path.c_str());
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

bool HasEntryName(const std::string& name, const std::string& prefix, const std::string& suffix) {
  return name.size() == prefix.size() + kRandomLength + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool HasMark(int fd, const std::string& name) {
  char value[256];
  const ssize_t size = ::fgetxattr(fd, kMarkAttribute, value, sizeof value);
  return size >= 0 && static_cast<size_t>(size) == name.size() && name.compare(0, name.size(), value, size) == 0;
}

bool IsKind(EntryKind kind, const struct stat& info) {
  return kind == EntryKind::kFolder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

}  // namespace

HeldEntry::HeldEntry(EntryKind kind, const std::string& folder, const std::string& prefix, const std::string& suffix) {
  for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
    std::string pattern = folder + prefix + kRandomPart + suffix;
    const int fd = Make(kind, &pattern, static_cast<int>(suffix.size()));
    if (fd < 0) {
      error_ = std::strerror(errno);
      return;
    }
    // Held before it is marked: a sweeper never finds it marked and free.
    // Without extended attributes it stays unmarked, and so never swept.
    struct stat opened {}, named {};
    if (::flock(fd, LOCK_EX) == 0) {
      ::fsetxattr(fd, kMarkAttribute, NameOf(pattern).data(), NameOf(pattern).size(), 0);
      // Still there once held: no sweeper took it in between.
      if (::fstat(fd, &opened) == 0 && ::lstat(pattern.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
          opened.st_dev == named.st_dev) {
        path_ = pattern;
        fd_ = fd;
        return;
      }
    }
    ::close(fd);
  }
  error_ = "it was taken away each time it was made";
}

HeldEntry::~HeldEntry() {
  if (fd_ >= 0) ::close(fd_);
}

void HeldEntry::Unmark() {
  if (fd_ >= 0) ::fremovexattr(fd_, kMarkAttribute);
}

bool HeldEntry::Close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

void RemoveUnheldEntries(EntryKind kind, const std::string& folder, const std::string& prefix,
                         const std::string& suffix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  const int kind_flag = kind == EntryKind::kFolder ? O_DIRECTORY : 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!HasEntryName(name, prefix, suffix)) continue;
    const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | kind_flag);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    // Only an unheld entry of ours, of the kind asked, marked for this name
    // and still under it.
    if (::fstat(fd, &opened) == 0 && IsKind(kind, opened) && opened.st_uid == ::geteuid() && HasMark(fd, name) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
      // Removed while held, so that a maker that found it cannot take it.
      Remove(kind, folder + name);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace platform
