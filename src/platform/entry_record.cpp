#include "platform/entry_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "platform/environment.h"
#include "platform/files.h"

namespace platform {
namespace {

constexpr char kStoreBelowHome[] = "/.local/state/vantrel/held";
constexpr char kRecordPrefix[] = "record-";
constexpr char kHeader[] = "vantrel held entry\n";
// A record is a few lines and a path; anything longer is not one of ours.
constexpr size_t kLargestRecord = 8192;
// A sweeper may take an empty record between its making and its lock; the
// maker then makes another.
constexpr int kMakeAttempts = 8;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The store's folder, made on first use; empty when there is none the
// program may trust: no home folder, or something there that is not a
// folder of this user's own.
std::string Store() {
  const std::string home = env::Home();
  if (home.empty() || home[0] != '/') return std::string();
  const std::string store = home + kStoreBelowHome;
  const size_t slash = store.rfind('/');
  MakeDirectories(store.substr(0, slash));
  ::mkdir(store.c_str(), 0700);
  struct stat info {};
  if (::lstat(store.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return std::string();
  return store + "/";
}

bool WriteAt0(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::pwrite(fd, text.data() + written, text.size() - written, static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
}

// "<header><file|folder>\n<device> <inode>|-\n<path>\0"; false for anything else.
bool Parse(const std::string& text, RecordedEntry* entry) {
  const size_t header = sizeof kHeader - 1;
  if (text.size() < header || text.compare(0, header, kHeader) != 0 || text.back() != '\0' ||
      text.find('\0') != text.size() - 1) {
    return false;
  }
  const size_t kind_end = text.find('\n', header);
  if (kind_end == std::string::npos) return false;
  const std::string kind = text.substr(header, kind_end - header);
  if (kind != "file" && kind != "folder") return false;
  entry->kind = kind == "file" ? EntryKind::kFile : EntryKind::kFolder;
  const size_t identity_end = text.find('\n', kind_end + 1);
  if (identity_end == std::string::npos) return false;
  const std::string identity = text.substr(kind_end + 1, identity_end - kind_end - 1);
  entry->identified = identity != "-";
  if (entry->identified) {
    uintmax_t device = 0, inode = 0;
    int used = 0;
    if (std::sscanf(identity.c_str(), "%ju %ju%n", &device, &inode, &used) != 2 ||
        static_cast<size_t>(used) != identity.size()) {
      return false;
    }
    entry->device = static_cast<dev_t>(device);
    entry->inode = static_cast<ino_t>(inode);
  }
  entry->path = text.substr(identity_end + 1, text.size() - identity_end - 2);
  return !entry->path.empty() && entry->path[0] == '/';
}

bool ReadRecord(int fd, std::string* text) {
  char buffer[kLargestRecord + 1];
  size_t size = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer + size, sizeof buffer - size, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    size += static_cast<size_t>(n);
    if (size > kLargestRecord) return false;
  }
  text->assign(buffer, size);
  return true;
}

}  // namespace

EntryRecord::EntryRecord() {
  const std::string store = Store();
  if (store.empty()) return;
  for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
    std::string pattern = store + kRecordPrefix + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {}, named {};
    // Still under its name once held: no sweeper took it while it was empty.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(pattern.c_str(), &named) == 0 &&
        SameFile(opened, named)) {
      fd_ = fd;
      path_ = pattern;
      return;
    }
    ::close(fd);
  }
}

EntryRecord::~EntryRecord() { Forget(); }

bool EntryRecord::Name(EntryKind kind, const std::string& path) {
  text_ = std::string(kHeader) + (kind == EntryKind::kFile ? "file" : "folder") + "\n-\n" + path + '\0';
  return Write();
}

bool EntryRecord::Identify(const struct stat& made) {
  const size_t identity = text_.find("\n-\n");
  if (identity == std::string::npos) return false;
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "\n%ju %ju\n", static_cast<uintmax_t>(made.st_dev),
                static_cast<uintmax_t>(made.st_ino));
  text_.replace(identity, 3, numbers);
  return Write();
}

bool EntryRecord::Write() {
  if (fd_ < 0) return false;
  if (WriteAt0(fd_, text_)) return true;
  // Half a record helps nobody: without it the entry is simply kept.
  Forget();
  return false;
}

void EntryRecord::Forget() {
  if (fd_ < 0) return;
  // Removed while still held, so that no sweeper reads it half gone.
  ::unlink(path_.c_str());
  Keep();
}

void EntryRecord::Keep() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

void VisitAbandonedRecords(const std::function<bool(const RecordedEntry&)>& visit) {
  const std::string store = Store();
  if (store.empty()) return;
  DIR* dir = ::opendir(store.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  const std::string prefix = kRecordPrefix;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    std::string text;
    RecordedEntry entry;
    // Only a record nobody holds, and still under its name once held.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(opened, named) && ReadRecord(fd, &text)) {
      entry.noted = opened.st_mtim;
      if (!Parse(text, &entry) || visit(entry)) ::unlinkat(dir_fd, name.c_str(), 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace platform
