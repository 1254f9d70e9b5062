// Preloaded (LD_PRELOAD) into the run's program by the report tests, so
// that the calls on one file fail as a failing disk makes them fail:
//
//   VANTREL_FAULT_PATH=<text>   the calls on files whose path holds the text
//       (the open descriptor's path, as /proc/self/fd names it, or the old
//       path of a move) are the ones counted.
//   VANTREL_FAULT_CALL=read|write|fsync|close|move|moved|lock   the call that
//       fails: read (read, pread, pread64), write (write), the sync (fsync,
//       fdatasync), the close (close),
//       the move into place (rename, renameat, renameat2, link), or the
//       advisory lock (flock); "moved" is the move made, the process killed
//       the moment it returns (the file has its new name, nothing after the
//       move has run), whatever the error asked for.
//   VANTREL_FAULT_AT=<n>   the n-th such call fails (from 1), and with
//       VANTREL_FAULT_ONWARD=1 every later one too (a disk that stays full).
//   VANTREL_FAULT_ERRNO=EIO|ENOSPC|ENOLCK|KILL   the error the call returns
//       (ENOLCK: a file system without advisory locks); KILL ends the
//       process with SIGKILL instead, before the call is made.
//   VANTREL_FAULT_CHUNK=<bytes>   the matching writes before the failing one
//       write at most that many bytes each, as a filling disk may.
//   VANTREL_FAULT_SPACE=<bytes>   instead of one failing call: the files
//       whose path holds the text share that much free space, as a nearly
//       full disk gives them. A write beyond it writes what fits, the next
//       one fails with ENOSPC; removing such a file gives its size back.
//   VANTREL_FAULT_XATTR=1   whatever the path: no file takes or gives an
//       extended attribute (ENOTSUP), as on a RAM disk or a share without
//       them.
//
// A call that does not match passes through untouched. Built without the
// sanitizers, so that it can be preloaded into a sanitized program.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/uio.h>
#include <unistd.h>

enum Call { kNone, kRead, kWrite, kSync, kClose, kMove, kMoved, kLock };

static const char* fault_path = NULL;
static enum Call fault_call = kNone;
static long fault_at = 0;
static int fault_onward = 0;
static int fault_errno = 0;  // 0: kill
static size_t write_chunk = 0;  // 0: whole writes
static long calls = 0;
static long long space = -1;  // -1: no space limit
static long long used = 0;
static int no_xattr = 0;

__attribute__((constructor)) static void ReadSettings(void) {
  fault_path = getenv("VANTREL_FAULT_PATH");
  const char* xattr = getenv("VANTREL_FAULT_XATTR");
  no_xattr = xattr != NULL && strcmp(xattr, "1") == 0;
  const char* free_space = getenv("VANTREL_FAULT_SPACE");
  if (fault_path != NULL && *fault_path != '\0' && free_space != NULL && *free_space != '\0') {
    space = atoll(free_space);
  }
  const char* call = getenv("VANTREL_FAULT_CALL");
  const char* at = getenv("VANTREL_FAULT_AT");
  const char* onward = getenv("VANTREL_FAULT_ONWARD");
  const char* error = getenv("VANTREL_FAULT_ERRNO");
  if (fault_path == NULL || *fault_path == '\0' || call == NULL || at == NULL) return;
  if (strcmp(call, "read") == 0) fault_call = kRead;
  if (strcmp(call, "write") == 0) fault_call = kWrite;
  if (strcmp(call, "fsync") == 0) fault_call = kSync;
  if (strcmp(call, "close") == 0) fault_call = kClose;
  if (strcmp(call, "move") == 0) fault_call = kMove;
  if (strcmp(call, "moved") == 0) fault_call = kMoved;
  if (strcmp(call, "lock") == 0) fault_call = kLock;
  fault_at = atol(at);
  const char* chunk = getenv("VANTREL_FAULT_CHUNK");
  if (chunk != NULL) write_chunk = (size_t)atol(chunk);
  fault_onward = onward != NULL && strcmp(onward, "1") == 0;
  fault_errno = EIO;
  if (error != NULL && strcmp(error, "ENOSPC") == 0) fault_errno = ENOSPC;
  if (error != NULL && strcmp(error, "ENOLCK") == 0) fault_errno = ENOLCK;
  if (error != NULL && strcmp(error, "KILL") == 0) fault_errno = 0;
}

static int PathMatches(const char* path) { return path != NULL && strstr(path, fault_path) != NULL; }

static int DescriptorMatches(int fd) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return 0;
  target[n] = '\0';
  return PathMatches(target);
}

// True when this call is to fail; it then has set errno (or never returns).
static int Fails(enum Call call, int matches) {
  if (fault_call != call || !matches) return 0;
  ++calls;
  if (calls < fault_at || (calls > fault_at && !fault_onward)) return 0;
  if (fault_errno == 0) raise(SIGKILL);
  errno = fault_errno;
  return 1;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

// A write into the limited space: what fits, then ENOSPC.
static ssize_t WriteInSpace(int fd, const void* buffer, size_t count) {
  const long long left = space - used;
  if (left <= 0 && count > 0) {
    errno = ENOSPC;
    return -1;
  }
  if ((long long)count > left) count = (size_t)left;
  const ssize_t written = NEXT(write)(fd, buffer, count);
  if (written > 0) used += written;
  return written;
}

// The same for a gathered write (the C++ streams write so): the buffers
// are cut where the space ends.
ssize_t writev(int fd, const struct iovec* buffers, int count) {
  if (space < 0 || !DescriptorMatches(fd)) return NEXT(writev)(fd, buffers, count);
  long long left = space - used;
  struct iovec cut[64];
  int cut_count = 0;
  size_t total = 0;
  for (int i = 0; i < count && i < 64 && left > 0; ++i) {
    cut[cut_count] = buffers[i];
    if ((long long)cut[cut_count].iov_len > left) cut[cut_count].iov_len = (size_t)left;
    left -= (long long)cut[cut_count].iov_len;
    total += cut[cut_count].iov_len;
    ++cut_count;
  }
  if (total == 0) {
    for (int i = 0; i < count; ++i) {
      if (buffers[i].iov_len > 0) {
        errno = ENOSPC;
        return -1;
      }
    }
    return 0;
  }
  const ssize_t written = NEXT(writev)(fd, cut, cut_count);
  if (written > 0) used += written;
  return written;
}

// A matching file about to go gives its size back.
static void GiveSpaceBack(const char* path) {
  struct stat info;
  if (space < 0 || !PathMatches(path) || lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return;
  used -= info.st_size;
  if (used < 0) used = 0;
}

int unlink(const char* path) {
  GiveSpaceBack(path);
  return NEXT(unlink)(path);
}

int remove(const char* path) {
  GiveSpaceBack(path);
  return NEXT(remove)(path);
}

int unlinkat(int dir, const char* name, int flags) {
  if (space >= 0) {
    char folder[PATH_MAX], path[2 * PATH_MAX + 2];
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const ssize_t n = name[0] == '/' ? 0 : readlink(link, folder, sizeof folder - 1);
    if (name[0] == '/' || dir == AT_FDCWD) {
      GiveSpaceBack(name);
    } else if (n > 0) {
      folder[n] = '\0';
      snprintf(path, sizeof path, "%s/%s", folder, name);
      GiveSpaceBack(path);
    }
  }
  return NEXT(unlinkat)(dir, name, flags);
}

ssize_t read(int fd, void* buffer, size_t count) {
  if (fault_call == kRead && Fails(kRead, DescriptorMatches(fd))) return -1;
  return NEXT(read)(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (fault_call == kRead && Fails(kRead, DescriptorMatches(fd))) return -1;
  return NEXT(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  if (fault_call == kRead && Fails(kRead, DescriptorMatches(fd))) return -1;
  return NEXT(pread64)(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (space >= 0 && DescriptorMatches(fd)) return WriteInSpace(fd, buffer, count);
  if (fault_call == kWrite) {
    const int matches = DescriptorMatches(fd);
    if (Fails(kWrite, matches)) return -1;
    if (matches && write_chunk > 0 && count > write_chunk) count = write_chunk;
  }
  return NEXT(write)(fd, buffer, count);
}

int fsync(int fd) {
  if (fault_call == kSync && Fails(kSync, DescriptorMatches(fd))) return -1;
  return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
  if (fault_call == kSync && Fails(kSync, DescriptorMatches(fd))) return -1;
  return NEXT(fdatasync)(fd);
}

int close(int fd) {
  if (fault_call == kClose && Fails(kClose, DescriptorMatches(fd))) {
    // A failed close still releases the descriptor, as the kernel's does.
    NEXT(close)(fd);
    return -1;
  }
  return NEXT(close)(fd);
}

// A move of `from` that returned `result`: the process dies here when it
// is the move to die after.
static int Moved(int result, const char* from) {
  if (result == 0 && fault_call == kMoved && PathMatches(from) && ++calls == fault_at) raise(SIGKILL);
  return result;
}

int rename(const char* from, const char* to) {
  if (fault_call == kMove && Fails(kMove, PathMatches(from))) return -1;
  return Moved(NEXT(rename)(from, to), from);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (fault_call == kMove && Fails(kMove, PathMatches(from))) return -1;
  return Moved(NEXT(renameat)(from_dir, from, to_dir, to), from);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  if (fault_call == kMove && Fails(kMove, PathMatches(from))) return -1;
  return Moved(NEXT(renameat2)(from_dir, from, to_dir, to, flags), from);
}

int link(const char* from, const char* to) {
  if (fault_call == kMove && Fails(kMove, PathMatches(from))) return -1;
  return Moved(NEXT(link)(from, to), from);
}

int flock(int fd, int operation) {
  if (fault_call == kLock && Fails(kLock, DescriptorMatches(fd))) return -1;
  return NEXT(flock)(fd, operation);
}

// A file system without extended attributes refuses them all alike.
#define NO_XATTR(name, params, args)         \
  int name params {                          \
    if (no_xattr) {                          \
      errno = ENOTSUP;                       \
      return -1;                             \
    }                                        \
    return NEXT(name) args;                  \
  }
NO_XATTR(setxattr, (const char* path, const char* name, const void* value, size_t size, int flags),
         (path, name, value, size, flags))
NO_XATTR(lsetxattr, (const char* path, const char* name, const void* value, size_t size, int flags),
         (path, name, value, size, flags))
NO_XATTR(fsetxattr, (int fd, const char* name, const void* value, size_t size, int flags),
         (fd, name, value, size, flags))
