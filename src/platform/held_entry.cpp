#include "platform/held_entry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/folder_listing.h"
#include "platform/random_hex.h"
#include "platform/try_again.h"

namespace platform {
namespace {

constexpr size_t kRandomLength = 6;
// The mark's value is the entry's own name: a marked entry copied or renamed
// by hand is not taken for the program's.
constexpr char kMarkAttribute[] = "user.vantrel.held";
// Names are drawn until a free one is found; a handful of tries is plenty.
constexpr int kMakeAttempts = 8;

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What has the name now (a link not followed). A look the disk refuses is
// asked again: once refused, it would leave an entry made or abandoned
// under the name, as if another had taken the name.
bool LookAtName(const std::string& path, struct stat* named) {
  bool found = false;
  TryAgainOnce([&] {
    found = ::lstat(path.c_str(), named) == 0;
    return found || errno == ENOENT || errno == ENOTDIR;
  });
  return found;
}

// Makes the entry at `path`, never through or over anything there, and
// returns a descriptor on it (-1 on failure, errno set). A folder whose
// descriptor cannot be had is taken away again: nothing would hold it.
int Make(EntryKind kind, const std::string& path) {
  if (kind == EntryKind::kFile) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (::mkdir(path.c_str(), 0700) != 0) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int saved = errno;
    ::rmdir(path.c_str());
    errno = saved;
  }
  return fd;
}

// A removal the disk refuses once is asked for again: an entry left
// behind would wait for the next sweep, with its record.
void Remove(EntryKind kind, const std::string& path) {
  TryUpToThreeTimes([&] {
    if (kind == EntryKind::kFile) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error;
  });
}

// Removes what `fd` was made as, if `path` still names it.
void RemoveIfStill(EntryKind kind, const std::string& path, int fd) {
  struct stat opened {}, named {};
  if (::fstat(fd, &opened) == 0 && LookAtName(path, &named) && SameFile(opened, named)) Remove(kind, path);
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

bool NotOlder(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// Whether the entry open as `fd` holds nothing: a file without a byte, a
// folder without an entry.
bool IsEmpty(int fd, const struct stat& info) {
  if (!S_ISDIR(info.st_mode)) return info.st_size == 0;
  const FolderListing listing = ListOpenFolder(fd);
  if (!listing) return false;
  while (const dirent* item = ::readdir(listing.get())) {
    if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) return false;
  }
  return true;
}

// Whether the entry open as `fd` is the one `record` names: the very entry
// when the record knows it. A record without an identity is one whose
// maker ended before it could note it, so before it could write into it:
// only an empty entry that came no earlier than the record's last word can
// be its own; anything with content is somebody's made there since.
bool IsRecorded(const RecordedEntry& record, int fd, const struct stat& info) {
  if (!record.identified) return NotOlder(info.st_ctim, record.noted) && IsEmpty(fd, info);
  EntryIdentity found;
  return IdentityOf(fd, &found) && IsSameEntry(record.identity, found);
}

// Removes `name` from the open folder if it is an unheld entry of this user
// and of the kind asked, and still under that name once held; `is_ours` says
// whether the program knows it as its own. Removed while held, so that a
// maker that found it cannot take it.
enum class Found { kRemoved, kHeld, kNotOurs, kGone };
Found RemoveIfUnheld(EntryKind kind, int dir_fd, const std::string& folder, const std::string& name,
                     const std::function<bool(int fd, const struct stat&)>& is_ours) {
  const int kind_flag = kind == EntryKind::kFolder ? O_DIRECTORY : 0;
  int fd = -1;
  // An open the disk refuses is asked again; one it keeps refusing leaves
  // the entry, and its record, for a later sweep.
  TryAgainOnce([&] {
    fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | kind_flag);
    return fd >= 0 || errno != EIO;
  });
  if (fd < 0) return errno == ENOENT ? Found::kGone : errno == EIO ? Found::kHeld : Found::kNotOurs;
  struct stat opened {}, named {};
  Found found = Found::kNotOurs;
  if (::fstat(fd, &opened) == 0 && IsKind(kind, opened) && opened.st_uid == ::geteuid() && is_ours(fd, opened)) {
    found = Found::kHeld;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        TryAgainOnce([&] { return ::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0; }) &&
        SameFile(opened, named)) {
      Remove(kind, folder + name);
      found = Found::kRemoved;
    }
  }
  ::close(fd);
  return found;
}

// The entries the program's records name in `folder`, of that kind and
// shape, whose makers have ended.
void RemoveRecordedEntries(EntryKind kind, int dir_fd, const std::string& folder, const std::string& prefix,
                           const std::string& suffix) {
  VisitAbandonedRecords([&](const RecordedEntry& record) {
    struct stat info {};
    // Nothing left under the name: the record has served.
    if (::lstat(record.path.c_str(), &info) != 0 && errno == ENOENT) return true;
    const std::string name = NameOf(record.path);
    if (record.kind != kind || record.path.compare(0, folder.size(), folder) != 0 ||
        record.path.size() != folder.size() + name.size() || !HasEntryName(name, prefix, suffix)) {
      return false;  // another sweep's
    }
    const Found found = RemoveIfUnheld(kind, dir_fd, folder, name,
                                       [&record](int fd, const struct stat& opened) { return IsRecorded(record, fd, opened); });
    // Someone's entry of that name that the record cannot vouch for stays,
    // and so does the record of one somebody still holds.
    return found != Found::kHeld;
  });
}

}  // namespace

HeldEntry::HeldEntry(EntryKind kind, const std::string& folder, const std::string& prefix, const std::string& suffix) {
  for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
    const std::string random = RandomHexDigits(static_cast<int>(kRandomLength));
    if (random.empty()) break;
    const std::string path = folder + prefix + random + suffix;
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) continue;
    // The record names the path before the entry exists: a kill right after
    // the making still leaves it known.
    record_.Name(kind, path);
    const int fd = Make(kind, path);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error_ = std::strerror(errno);
      record_.Forget();
      return;
    }
    // Held before it is marked: a sweeper never finds it marked and free.
    // Without extended attributes it stays unmarked; the record still knows
    // it.
    struct stat opened {}, named {};
    EntryIdentity made;
    if (::flock(fd, LOCK_EX) != 0) {
      error_ = std::strerror(errno);
      RemoveIfStill(kind, path, fd);
      ::close(fd);
      record_.Forget();
      return;
    }
    ::fsetxattr(fd, kMarkAttribute, NameOf(path).data(), NameOf(path).size(), 0);
    // Still there once held: no sweeper took it in between.
    if (::fstat(fd, &opened) == 0 && LookAtName(path, &named) && SameFile(opened, named)) {
      // Without its identity the record would vouch for nothing: it goes.
      if (!IdentityOf(fd, &made) || !record_.Identify(made)) record_.Forget();
      path_ = path;
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
  record_.Forget();
  if (error_.empty()) error_ = "no free name could be made";
}

HeldEntry::~HeldEntry() {
  // An entry its owner left is the next sweep's: its record stays for it.
  struct stat named {};
  if (!path_.empty() && LookAtName(path_, &named)) record_.Keep();
  if (fd_ >= 0) ::close(fd_);
}

void HeldEntry::Unmark() {
  if (fd_ >= 0) ::fremovexattr(fd_, kMarkAttribute);
  record_.Forget();
}

bool HeldEntry::Close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

void RemoveUnheldEntries(EntryKind kind, const std::string& folder, const std::string& prefix,
                         const std::string& suffix) {
  // A listing the disk refuses once would leave a dead process's entries
  // until some later start lists the folder again: it is asked once more.
  DIR* dir = nullptr;
  TryAgainOnce([&] {
    dir = ::opendir(folder.c_str());
    return dir != nullptr || errno == ENOENT || errno == ENOTDIR;
  });
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  RemoveRecordedEntries(kind, dir_fd, folder, prefix, suffix);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!HasEntryName(name, prefix, suffix)) continue;
    RemoveIfUnheld(kind, dir_fd, folder, name, [&name](int fd, const struct stat&) { return HasMark(fd, name); });
  }
  ::closedir(dir);
}

}  // namespace platform
