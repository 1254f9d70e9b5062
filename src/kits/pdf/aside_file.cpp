#include "kits/pdf/aside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kits::pdf {
namespace {

constexpr char kAsidePrefix[] = ".vantrel-aside-";

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder as HeldEntry wants it, ending in "/".
std::string FolderWithSlash(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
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

}  // namespace

AsideFile::AsideFile(const std::string& target)
    : target_(target), held_(platform::EntryKind::kFile, FolderWithSlash(target), kAsidePrefix, "") {
  if (!ok()) error_ = "cannot create a file beside " + target + ": " + held_.error();
}

AsideFile::~AsideFile() {
  if (!ok()) return;
  ::unlink(path().c_str());
}

bool AsideFile::Fail(const std::string& what, int error_number, std::string* error) {
  *error = Reason(what, error_number);
  if (ok()) {
    ::unlink(path().c_str());
    held_.Close();
  }
  return false;
}

bool AsideFile::Place(const std::string& bytes, int mode, std::string* error) {
  if (!ok()) {
    *error = error_;
    return false;
  }
  const int fd = held_.fd();
  const std::string& path = held_.path();
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return Fail("cannot set the mode of " + path, errno, error);
  if (!WriteAll(fd, bytes)) return Fail("cannot write " + path, errno, error);
  // On the disk before it has its name: a power loss after the move must
  // not leave a name on a file whose bytes never arrived.
  if (::fsync(fd) != 0) return Fail("cannot sync " + path, errno, error);
  // Still open, so still held, while it moves.
  if (!MoveWithoutReplacing(path, target_)) return Fail("cannot move the file into place at " + target_, errno, error);
  // The document keeps no mark. Taken off only now, so that an aside file
  // is never unmarked; a mark a kill leaves on the document names the aside
  // file, never the document, so no sweep takes the document.
  held_.Unmark();
  if (!held_.Close() || !SyncFolder(FolderOf(target_))) {
    const int saved = errno;
    // Whether the name lasts is unknown: better no document than a doubt.
    ::unlink(target_.c_str());
    *error = Reason("cannot finish " + target_, saved);
    return false;
  }
  return true;
}

void RemoveAbandonedAsideFiles(const std::string& target) {
  platform::RemoveUnheldEntries(platform::EntryKind::kFile, FolderWithSlash(target), kAsidePrefix, "");
}

}  // namespace kits::pdf
