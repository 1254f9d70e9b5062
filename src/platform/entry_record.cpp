#include "platform/entry_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/environment.h"
#include "platform/folder_listing.h"

namespace platform {
namespace {

constexpr char kRecordPrefix[] = "record-";
constexpr char kHeader[] = "vantrel held entry\n";
// A record is a few lines and a path; anything longer is not one of ours.
constexpr size_t kLargestRecord = 8192;
// A sweeper may take an empty record between its making and its lock; the
// maker then makes another.
constexpr int kMakeAttempts = 8;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folders of the store's path below the home, outermost first, and the
// mode each is made with when missing.
struct StoreStep {
  const char* name;
  mode_t mode;
};
constexpr StoreStep kStoreBelowHome[] = {{".local", 0755}, {"state", 0755}, {"vantrel", 0755}, {"held", 0700}};

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Opens (making it first when missing) the folder `name` in the open folder
// `parent`; -1 unless it is a folder of this user's own, reached without a
// link.
int OpenOwnFolder(int parent, const StoreStep& step) {
  if (::mkdirat(parent, step.name, step.mode) != 0 && errno != EEXIST) return -1;
  const int fd = ::openat(parent, step.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The store's folder, made on first use, open in `folder`; empty when there
// is none the program may trust: no home folder, or on the way down from it
// something that is not a folder of this user's own, or a link (which could
// lead the records, and the sweep's removals, into anybody's folder).
std::string Store(Descriptor* folder) {
  const std::string home = env::Home();
  if (home.empty() || home[0] != '/') return std::string();
  folder->Reset(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string path = home;
  for (const StoreStep& step : kStoreBelowHome) {
    if (folder->get() < 0) return std::string();
    folder->Reset(OpenOwnFolder(folder->get(), step));
    path += std::string("/") + step.name;
  }
  return folder->get() < 0 ? std::string() : path + "/";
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

// "<sec>.<nsec>" into `time`; false for anything else.
bool ParseTime(const char* text, struct timespec* time) {
  intmax_t seconds = 0;
  long nanoseconds = 0;
  int used = 0;
  if (std::sscanf(text, "%jd.%ld%n", &seconds, &nanoseconds, &used) != 2 || text[used] != '\0' ||
      nanoseconds < 0 || nanoseconds > 999999999) {
    return false;
  }
  time->tv_sec = static_cast<time_t>(seconds);
  time->tv_nsec = nanoseconds;
  return true;
}

// "<device> <inode> <birth>|- <change>", or "<device> <inode>" as records
// made before birth times were noted say it (no birth, no change: such a
// record vouches for nothing IsSameEntry takes but a never-reused inode).
bool ParseIdentity(const std::string& text, EntryIdentity* identity) {
  uintmax_t device = 0, inode = 0;
  char birth[48] = {}, change[48] = {};
  int used = 0;
  const int fields = std::sscanf(text.c_str(), "%ju %ju%n %47s %47s%n", &device, &inode, &used, birth, change, &used);
  if (static_cast<size_t>(used) != text.size()) return false;
  identity->device = static_cast<dev_t>(device);
  identity->inode = static_cast<ino_t>(inode);
  if (fields == 2) return true;
  if (fields != 4 || !ParseTime(change, &identity->change)) return false;
  identity->birth_known = std::strcmp(birth, "-") != 0;
  return !identity->birth_known || ParseTime(birth, &identity->birth);
}

std::string FormatIdentity(const EntryIdentity& identity) {
  char text[160];
  char birth[48] = "-";
  if (identity.birth_known) {
    std::snprintf(birth, sizeof birth, "%jd.%09ld", static_cast<intmax_t>(identity.birth.tv_sec),
                  static_cast<long>(identity.birth.tv_nsec));
  }
  std::snprintf(text, sizeof text, "%ju %ju %s %jd.%09ld", static_cast<uintmax_t>(identity.device),
                static_cast<uintmax_t>(identity.inode), birth, static_cast<intmax_t>(identity.change.tv_sec),
                static_cast<long>(identity.change.tv_nsec));
  return text;
}

// "<header><file|folder>\n<identity>|-\n<path>\0"; false for anything else.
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
  if (entry->identified && !ParseIdentity(identity, &entry->identity)) return false;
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

bool IdentityOf(int fd, EntryIdentity* identity) {
  struct statx made {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &made) != 0) return false;
  struct statfs file_system {};
  if (::fstatfs(fd, &file_system) != 0) return false;
  identity->device = makedev(made.stx_dev_major, made.stx_dev_minor);
  identity->inode = static_cast<ino_t>(made.stx_ino);
  identity->birth_known = (made.stx_mask & STATX_BTIME) != 0;
  identity->birth = identity->birth_known ? timespec{made.stx_btime.tv_sec, made.stx_btime.tv_nsec} : timespec{};
  identity->change = timespec{made.stx_ctime.tv_sec, made.stx_ctime.tv_nsec};
  identity->inode_numbers_unique = file_system.f_type == RAMFS_MAGIC;
  return true;
}

bool IsSameEntry(const EntryIdentity& noted, const EntryIdentity& found) {
  if (noted.device != found.device || noted.inode != found.inode) return false;
  if (noted.birth_known) return found.birth_known && SameTime(noted.birth, found.birth);
  // A file system that keeps birth times now but gave none when the record
  // was made: something is not as noted.
  if (found.birth_known) return false;
  // Without a birth time, an entry changed since it was noted (the program
  // writes into its files and folders) may be a later one with the old
  // number, unless its file system never gives a number twice.
  return (noted.change.tv_sec != 0 && SameTime(noted.change, found.change)) || found.inode_numbers_unique;
}

EntryRecord::EntryRecord() {
  Descriptor folder;
  const std::string store = Store(&folder);
  if (store.empty()) return;
  for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
    std::string pattern = store + kRecordPrefix + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {}, named {};
    const bool held = ::flock(fd, LOCK_EX) == 0;
    const bool still_named = ::fstat(fd, &opened) == 0 && ::lstat(pattern.c_str(), &named) == 0 &&
                             SameFile(opened, named);
    // Still under its name once held: no sweeper took it while it was empty.
    if (held && still_named) {
      fd_ = fd;
      path_ = pattern;
      return;
    }
    // A file system without advisory locks (a network home) holds no
    // record, this one or the next: none is kept, and none is left.
    if (!held && still_named) ::unlink(pattern.c_str());
    ::close(fd);
    if (!held) return;
  }
}

EntryRecord::~EntryRecord() { Forget(); }

bool EntryRecord::Name(EntryKind kind, const std::string& path) {
  text_ = std::string(kHeader) + (kind == EntryKind::kFile ? "file" : "folder") + "\n-\n" + path + '\0';
  return Write();
}

bool EntryRecord::Identify(const EntryIdentity& made) {
  const size_t identity = text_.find("\n-\n");
  if (identity == std::string::npos) return false;
  text_.replace(identity, 3, "\n" + FormatIdentity(made) + "\n");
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
  Descriptor folder;
  if (Store(&folder).empty()) return;
  const FolderListing listing = ListOpenFolder(folder.get());
  if (!listing) return;
  DIR* dir = listing.get();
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
    const bool own = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid();
    const bool held = own && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool no_locks = own && !held && errno != EWOULDBLOCK;
    const bool still_named =
        ::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named);
    // Only a record nobody holds, and still under its name once held.
    if (held && still_named && ReadRecord(fd, &text)) {
      entry.noted = opened.st_mtim;
      if (!Parse(text, &entry) || visit(entry)) ::unlinkat(dir_fd, name.c_str(), 0);
    } else if (no_locks && still_named && opened.st_size == 0) {
      // Where nothing can be locked no record is ever kept: an empty one is
      // what an earlier version's maker left when its lock was refused, and
      // names nothing.
      ::unlinkat(dir_fd, name.c_str(), 0);
    }
    ::close(fd);
  }
}

}  // namespace platform
