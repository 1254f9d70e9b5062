// Preloaded (LD_PRELOAD) into the run's program by the report tests, so
// that the calls on one file fail as a failing disk makes them fail:
//
//   VANTREL_FAULT_PATH=<text>   the calls on files whose path holds the text
//       (the open descriptor's path, as /proc/self/fd names it, or the old
//       path of a move) are the ones counted.
//   VANTREL_FAULT_CALL=read|open|write|fsync|close|move|moved|lock   the call
//       that fails: read (read, pread, pread64), open (open, open64, openat,
//       openat64, their fortified forms, fopen, fopen64: a C++ stream opens
//       through fopen), write (write, writev, pwrite, pwrite64), the sync
//       (fsync, fdatasync), the close (close),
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
//   VANTREL_FAULT_FIRED=<file>   the failing call appends a line
//       "<pid>\t<call>\t<n>\t<path>" to <file> before it fails, so that a
//       caller knows the fault was met and not waited for in vain.
//   VANTREL_FAULT_TRACE=<file>   instead of a fault: each read, open and
//       write on a file whose path holds one of the texts of
//       VANTREL_FAULT_PATH (several, separated by "|") appends a line
//       "<pid>\t<call>\t<path>" to <file>, the path as it is matched. A
//       caller counts there the n-th call of a kind on a file, to place a
//       fault at. The trace may be the statement trace of the database's
//       shim: the lines of both come in the order the calls were made.
//   VANTREL_FAULT_PROGRAM=<name>   the shim acts only in a process whose
//       program file is named <name>, and takes its settings out of the
//       environment of that process's children; in any other process it does
//       nothing and leaves the environment alone, so that the settings pass
//       through a launcher (the machine tool's boot) to the program it starts.
//
// A call that does not match passes through untouched. Built without the
// sanitizers, so that it can be preloaded into a sanitized program.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/uio.h>
#include <unistd.h>

#include "shim_program.h"

enum Call { kNone, kRead, kWrite, kSync, kClose, kMove, kMoved, kLock, kOpen };
static const char* const kCallNames[] = {"none", "read", "write", "fsync", "close", "move", "moved", "lock", "open"};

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
static int fired_fd = -1;
static int trace_fd = -1;
enum { kMaxTexts = 16 };
static char trace_texts[kMaxTexts][256];
static int trace_text_count = 0;

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int IsTheProgram(void) { return RunsTheProgramNamedIn("VANTREL_FAULT_PROGRAM"); }

static int OpenAppending(const char* path) {
  return ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open"))(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

// The settings stay with the program they were meant for: its children
// (the machine's programs it starts) run without the shim.
static void ForgetSettings(void) {
  if (getenv("VANTREL_FAULT_PROGRAM") == NULL) return;
  static const char* const kNames[] = {"VANTREL_FAULT_PATH", "VANTREL_FAULT_CALL", "VANTREL_FAULT_AT",
                                       "VANTREL_FAULT_ONWARD", "VANTREL_FAULT_ERRNO", "VANTREL_FAULT_CHUNK",
                                       "VANTREL_FAULT_SPACE", "VANTREL_FAULT_XATTR", "VANTREL_FAULT_FIRED",
                                       "VANTREL_FAULT_TRACE", "VANTREL_FAULT_PROGRAM", "LD_PRELOAD"};
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) unsetenv(kNames[i]);
}

__attribute__((constructor)) static void ReadSettings(void) {
  if (!IsTheProgram()) return;
  fault_path = getenv("VANTREL_FAULT_PATH");
  const char* trace = getenv("VANTREL_FAULT_TRACE");
  if (trace != NULL && *trace != '\0' && fault_path != NULL && *fault_path != '\0') {
    // Tracing places no fault.
    for (const char* text = fault_path; *text != '\0' && trace_text_count < kMaxTexts;) {
      const char* end = strchr(text, '|');
      const size_t length = end != NULL ? (size_t)(end - text) : strlen(text);
      if (length > 0 && length < sizeof trace_texts[0]) {
        memcpy(trace_texts[trace_text_count], text, length);
        trace_texts[trace_text_count++][length] = '\0';
      }
      text += length + (end != NULL ? 1 : 0);
    }
    trace_fd = OpenAppending(trace);
    fault_path = NULL;
    ForgetSettings();
    return;
  }
  const char* fired = getenv("VANTREL_FAULT_FIRED");
  if (fired != NULL && *fired != '\0') fired_fd = OpenAppending(fired);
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
  if (fault_path == NULL || *fault_path == '\0' || call == NULL || at == NULL) {
    ForgetSettings();
    return;
  }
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
  if (strcmp(call, "open") == 0) fault_call = kOpen;
  ForgetSettings();
}

static int PathMatches(const char* path) {
  return fault_path != NULL && path != NULL && strstr(path, fault_path) != NULL;
}

// The path of the file behind `fd` into `target` (PATH_MAX bytes); false
// when it has none.
static int DescriptorPath(int fd, char* target) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, PATH_MAX - 1);
  if (n <= 0) return 0;
  target[n] = '\0';
  return 1;
}

static int DescriptorMatches(int fd) {
  char target[PATH_MAX];
  return fault_path != NULL && DescriptorPath(fd, target) && PathMatches(target);
}

static void Trace(enum Call call, const char* path) {
  if (trace_fd < 0 || path == NULL) return;
  int wanted = 0;
  for (int i = 0; i < trace_text_count && !wanted; ++i) wanted = strstr(path, trace_texts[i]) != NULL;
  if (!wanted) return;
  const int saved = errno;
  char line[PATH_MAX + 64];
  const int length = snprintf(line, sizeof line, "%ld\t%s\t%s\n", (long)getpid(), kCallNames[call], path);
  if (length > 0 && (size_t)length < sizeof line) NEXT(write)(trace_fd, line, (size_t)length);
  errno = saved;
}

static void TraceDescriptor(enum Call call, int fd) {
  char target[PATH_MAX];
  if (trace_fd >= 0 && DescriptorPath(fd, target)) Trace(call, target);
}

// The failing call's line in VANTREL_FAULT_FIRED's file.
static void NoteFired(enum Call call, const char* path) {
  if (fired_fd < 0) return;
  char line[PATH_MAX + 64];
  const int length = snprintf(line, sizeof line, "%ld\t%s\t%ld\t%s\n", (long)getpid(), kCallNames[call], calls,
                              path != NULL ? path : "?");
  if (length > 0 && (size_t)length < sizeof line) NEXT(write)(fired_fd, line, (size_t)length);
}

// True when this call is to fail; it then has set errno (or never returns).
// `path` names the file for the note of a fault met (NULL: the descriptor's).
static int FailsOn(enum Call call, int matches, const char* path, int fd) {
  if (fault_call != call || !matches) return 0;
  ++calls;
  if (calls < fault_at || (calls > fault_at && !fault_onward)) return 0;
  if (fired_fd >= 0) {
    char target[PATH_MAX];
    NoteFired(call, path != NULL ? path : DescriptorPath(fd, target) ? target : NULL);
  }
  if (fault_errno == 0) raise(SIGKILL);
  errno = fault_errno;
  return 1;
}

static int Fails(enum Call call, int matches) { return FailsOn(call, matches, NULL, -1); }

// A read (or write) on `fd`: traced, and true when it is to fail.
static int DescriptorCallFails(enum Call call, int fd) {
  TraceDescriptor(call, fd);
  if (fault_call != call) return 0;
  return FailsOn(call, DescriptorMatches(fd), NULL, fd);
}

// The path `name` names from the folder `dir` (AT_FDCWD: as given), into
// `path` (2 * PATH_MAX bytes).
static const char* PathAt(int dir, const char* name, char* path) {
  if (name == NULL || name[0] == '/' || dir == AT_FDCWD) return name;
  char folder[PATH_MAX];
  if (!DescriptorPath(dir, folder)) return name;
  snprintf(path, 2 * PATH_MAX, "%s/%s", folder, name);
  return path;
}

// An open of `name` from `dir`: traced, and true when it is to fail.
static int OpenFails(int dir, const char* name) {
  if (trace_fd < 0 && fault_call != kOpen) return 0;
  char buffer[2 * PATH_MAX];
  const char* path = PathAt(dir, name, buffer);
  Trace(kOpen, path);
  return FailsOn(kOpen, PathMatches(path), path, -1);
}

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
  if (space < 0 && DescriptorCallFails(kWrite, fd)) return -1;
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
  if (DescriptorCallFails(kRead, fd)) return -1;
  return NEXT(read)(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (DescriptorCallFails(kRead, fd)) return -1;
  return NEXT(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  if (DescriptorCallFails(kRead, fd)) return -1;
  return NEXT(pread64)(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (space >= 0 && DescriptorMatches(fd)) return WriteInSpace(fd, buffer, count);
  TraceDescriptor(kWrite, fd);
  if (fault_call == kWrite) {
    const int matches = DescriptorMatches(fd);
    if (FailsOn(kWrite, matches, NULL, fd)) return -1;
    if (matches && write_chunk > 0 && count > write_chunk) count = write_chunk;
  }
  return NEXT(write)(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (DescriptorCallFails(kWrite, fd)) return -1;
  return NEXT(pwrite)(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  if (DescriptorCallFails(kWrite, fd)) return -1;
  return NEXT(pwrite64)(fd, buffer, count, offset);
}

// The mode argument is there only when a file may be made.
static mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

#define OPEN_WITH_MODE(name, params, dir, path, args)  \
  int name params {                                     \
    va_list arguments;                                  \
    va_start(arguments, flags);                         \
    const mode_t mode = ModeOf(flags, arguments);       \
    va_end(arguments);                                  \
    if (OpenFails(dir, path)) return -1;                \
    return ((int (*) params)dlsym(RTLD_NEXT, #name))args; \
  }
OPEN_WITH_MODE(open, (const char* path, int flags, ...), AT_FDCWD, path, (path, flags, mode))
OPEN_WITH_MODE(open64, (const char* path, int flags, ...), AT_FDCWD, path, (path, flags, mode))
OPEN_WITH_MODE(openat, (int dir, const char* path, int flags, ...), dir, path, (dir, path, flags, mode))
OPEN_WITH_MODE(openat64, (int dir, const char* path, int flags, ...), dir, path, (dir, path, flags, mode))

// The fortified forms a build with _FORTIFY_SOURCE calls.
int __open_2(const char* path, int flags) {
  if (OpenFails(AT_FDCWD, path)) return -1;
  return ((int (*)(const char*, int))dlsym(RTLD_NEXT, "__open_2"))(path, flags);
}

int __open64_2(const char* path, int flags) {
  if (OpenFails(AT_FDCWD, path)) return -1;
  return ((int (*)(const char*, int))dlsym(RTLD_NEXT, "__open64_2"))(path, flags);
}

int __openat_2(int dir, const char* path, int flags) {
  if (OpenFails(dir, path)) return -1;
  return ((int (*)(int, const char*, int))dlsym(RTLD_NEXT, "__openat_2"))(dir, path, flags);
}

FILE* fopen(const char* path, const char* mode) {
  if (OpenFails(AT_FDCWD, path)) return NULL;
  return NEXT(fopen)(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  if (OpenFails(AT_FDCWD, path)) return NULL;
  return ((FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64"))(path, mode);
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
