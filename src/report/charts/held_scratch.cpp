#include "report/charts/held_scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace report {
namespace {

constexpr char kRandomPart[] = "XXXXXX";
constexpr size_t kRandomLength = sizeof kRandomPart - 1;
// A sweeper may take a fresh entry before its maker holds it; the maker then
// makes another. A handful of tries is plenty.
constexpr int kMakeAttempts = 8;

// Makes the entry and returns a descriptor on it (-1 on failure); `pattern`
// receives the name made.
int Make(ScratchKind kind, std::string* pattern, int suffix_length) {
  if (kind == ScratchKind::kFile) return ::mkostemps(pattern->data(), suffix_length, O_CLOEXEC);
  if (::mkdtemp(pattern->data()) == nullptr) return -1;  // mkdtemp makes it 0700
  return ::open(pattern->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void Remove(ScratchKind kind, const std::string& path) {
  if (kind == ScratchKind::kFile) {
    ::unlink(path.c_str());
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

bool HasScratchName(const std::string& name, const std::string& prefix, const std::string& suffix) {
  return name.size() == prefix.size() + kRandomLength + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

HeldScratch::HeldScratch(ScratchKind kind, const std::string& folder, const std::string& prefix,
                         const std::string& suffix) {
  for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
    std::string pattern = folder + prefix + kRandomPart + suffix;
    const int fd = Make(kind, &pattern, static_cast<int>(suffix.size()));
    if (fd < 0) return;
    // Still there once held: no sweeper took it in between.
    struct stat opened {}, named {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(pattern.c_str(), &named) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
      path_ = pattern;
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
}

HeldScratch::~HeldScratch() {
  if (fd_ >= 0) ::close(fd_);
}

void RemoveUnheldScratch(ScratchKind kind, const std::string& folder, const std::string& prefix,
                         const std::string& suffix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  const int kind_flag = kind == ScratchKind::kFolder ? O_DIRECTORY : 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!HasScratchName(name, prefix, suffix)) continue;
    const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | kind_flag);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    // Only an unheld entry of ours, of the kind asked, still under that name.
    if (::fstat(fd, &opened) == 0 &&
        (kind == ScratchKind::kFolder ? S_ISDIR(opened.st_mode) : S_ISREG(opened.st_mode)) &&
        opened.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev) {
      // Removed while held, so that a maker that found it cannot take it.
      Remove(kind, folder + name);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace report
