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
  const ssize_t n = NEXT(readlink)(link, target, PATH_MAX - 1);
  if (n <= 0) return 0;
  target[n] = '\0';
  return 1;
}

static int DescriptorMatches(int fd) {
  char target[PATH_MAX];
  return fault_path != NULL && DescriptorPath(fd, target) && PathMatches(target);
}

// ---------------------------------------------------------------- the traced sweep
//
// A second mode, for the traced fault sweep, which acts in every program
// the run starts (the settings stay in the environment, LD_PRELOAD too):
//
//   VANTREL_SWEEP_TRACE=<file> with VANTREL_SWEEP_PREFIXES=<p1>|<p2>...
//       each call on a path inside one of the folders appends a line
//       "<pid>\t@sweep\t<program>\t<call>\t<path>" to <file>; a path holding
//       one of the texts of VANTREL_SWEEP_SKIP (|-separated) is left out.
//       <call> is what the program asked of the path: stat (stat, lstat,
//       fstatat, statx and their 64 and old __xstat forms), access (access,
//       faccessat, euidaccess), open (the opens, creat, fopen), read (read,
//       pread, readv, preadv, fread, fgets, getdelim), write (write, pwrite,
//       writev, pwritev, fwrite, fputs, fprintf), list (opendir, fdopendir,
//       scandir) or rename (rename, renameat, renameat2: the old path), or
//       one of the calls of the last part of this file (mkdir, rmdir,
//       unlink, sync, lock, close, truncate, fstat, readdir, readlink,
//       utime, chmod, chown, statfs, chdir, link, xattr).
//       <program> is the program file's name; a script's interpreter (sh,
//       bash, python3, perl) is named with the script: "bash:run.sh".
//   VANTREL_SWEEP_PROGRAM=<program> VANTREL_SWEEP_PATTERN=<glob>
//   VANTREL_SWEEP_CALL=<call> VANTREL_SWEEP_AT=<n>
//   VANTREL_SWEEP_COUNTER=<file>
//       in the processes of <program>, the n-th <call> (counted across them
//       all, in the 8 bytes of <file>, shared) on a path that matches <glob>
//       (fnmatch, "*" crosses folders) fails with EIO, or with
//       VANTREL_SWEEP_ERRNO=ENOSPC, ENOLCK or EAGAIN; with VANTREL_SWEEP_ONWARD=1 every later
//       one too. VANTREL_SWEEP_FIRED=<file> notes each failing call:
//       "<pid>\t<program>\t<call>\t<n>\t<path>".

#include <dirent.h>
#include <fnmatch.h>
#include <sys/mman.h>

enum SweepCall {
  kSweepNone, kSweepStat, kSweepAccess, kSweepOpen, kSweepRead, kSweepWrite, kSweepList, kSweepRename,
  kSweepMkdir, kSweepRmdir, kSweepUnlink, kSweepSync, kSweepLock, kSweepClose, kSweepTruncate, kSweepFstat,
  kSweepReaddir, kSweepReadlink, kSweepUtime, kSweepChmod, kSweepChown, kSweepStatfs, kSweepChdir, kSweepLink,
  kSweepXattr, kSweepCount
};
static const char* const kSweepCallNames[] = {"none", "stat", "access", "open", "read", "write", "list", "rename",
                                              "mkdir", "rmdir", "unlink", "sync", "lock", "close", "truncate",
                                              "fstat", "readdir", "readlink", "utime", "chmod", "chown", "statfs",
                                              "chdir", "link", "xattr"};

static int sweep_trace_fd = -1;
static char sweep_prefixes[kMaxTexts][PATH_MAX];
static int sweep_prefix_count = 0;
static char sweep_skips[kMaxTexts][256];
static int sweep_skip_count = 0;
static char sweep_program[512];
static enum SweepCall sweep_call = kSweepNone;  // kSweepNone: no fault in this process
static char sweep_pattern[2 * PATH_MAX];
static long sweep_at = 0;
static int sweep_onward = 0;
static int sweep_errno = EIO;
static long* sweep_counter = NULL;
static int sweep_fired_fd = -1;

// The |-separated texts of `list` into `texts`; how many.
static int SplitTexts(const char* list, char* texts, size_t size, int most) {
  int count = 0;
  for (const char* text = list; text != NULL && *text != '\0' && count < most;) {
    const char* end = strchr(text, '|');
    const size_t length = end != NULL ? (size_t)(end - text) : strlen(text);
    if (length > 0 && length < size) {
      memcpy(texts + (size_t)count * size, text, length);
      texts[(size_t)count * size + length] = '\0';
      ++count;
    }
    text += length + (end != NULL ? 1 : 0);
  }
  return count;
}

static const char* BaseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash != NULL ? slash + 1 : path;
}

// The program this process runs, a script's interpreter with the script.
static void FindProgramName(void) {
  char exe[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) {
    strcpy(sweep_program, "?");
    return;
  }
  exe[length] = '\0';
  snprintf(sweep_program, sizeof sweep_program, "%.500s", BaseName(exe));
  static const char* const kInterpreters[] = {"sh", "bash", "dash", "perl", "python3"};
  int interpreter = 0;
  for (size_t i = 0; i < sizeof kInterpreters / sizeof kInterpreters[0]; ++i) {
    interpreter |= strcmp(sweep_program, kInterpreters[i]) == 0 || strncmp(sweep_program, "python3.", 8) == 0;
  }
  if (!interpreter) return;
  const int fd = ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open"))("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char line[4096];
  const ssize_t got = NEXT(read)(fd, line, sizeof line - 1);
  NEXT(close)(fd);
  if (got <= 0) return;
  line[got] = '\0';
  // The first argument after the interpreter's options: the script.
  for (size_t at = strlen(line) + 1; at < (size_t)got; at += strlen(line + at) + 1) {
    if (strcmp(line + at, "-c") == 0) {
      // A workload script the program read and handed over as text runs
      // as "sh -c TEXT SCRIPT ...": it is named by its script, as when the
      // shell reads the script itself.
      const size_t text = at + strlen(line + at) + 1;
      const size_t name = text < (size_t)got ? text + strlen(line + text) + 1 : (size_t)got;
      const size_t name_length = name < (size_t)got ? strlen(line + name) : 0;
      const int script = name_length > 4 && strcmp(line + name + name_length - 4, ".bat") == 0;
      strncat(sweep_program, ":", sizeof sweep_program - strlen(sweep_program) - 1);
      strncat(sweep_program, script ? BaseName(line + name) : "-c", sizeof sweep_program - strlen(sweep_program) - 1);
      return;
    }
    if (line[at] == '-') continue;
    strncat(sweep_program, ":", sizeof sweep_program - strlen(sweep_program) - 1);
    strncat(sweep_program, BaseName(line + at), sizeof sweep_program - strlen(sweep_program) - 1);
    return;
  }
}

static enum SweepCall SweepCallNamed(const char* name) {
  for (int call = kSweepStat; call < kSweepCount; ++call) {
    if (name != NULL && strcmp(name, kSweepCallNames[call]) == 0) return (enum SweepCall)call;
  }
  return kSweepNone;
}

// The sweep's own files, held open; a program that closes every descriptor
// it does not know (the sampler, as it detaches) closes them too, and its
// next file may get the number: the file is opened again then.
struct HeldFile {
  char path[PATH_MAX];
  int fd;
  dev_t device;
  ino_t inode;
};
static struct HeldFile sweep_trace_file = {"", -1, 0, 0};
static struct HeldFile sweep_fired_file = {"", -1, 0, 0};

static int HoldFile(struct HeldFile* file, const char* path) {
  if (path != file->path) snprintf(file->path, sizeof file->path, "%s", path);
  file->fd = OpenAppending(path);
  struct stat info;
  if (file->fd >= 0 && NEXT(fstat)(file->fd, &info) == 0) {
    file->device = info.st_dev;
    file->inode = info.st_ino;
  }
  return file->fd;
}

static int HeldDescriptor(struct HeldFile* file) {
  struct stat info;
  if (file->fd < 0) return -1;
  if (NEXT(fstat)(file->fd, &info) == 0 && info.st_dev == file->device && info.st_ino == file->inode) return file->fd;
  return HoldFile(file, file->path);
}

__attribute__((constructor)) static void ReadSweepSettings(void) {
  const char* trace = getenv("VANTREL_SWEEP_TRACE");
  const char* wanted = getenv("VANTREL_SWEEP_PROGRAM");
  if ((trace == NULL || *trace == '\0') && (wanted == NULL || *wanted == '\0')) return;
  FindProgramName();
  if (trace != NULL && *trace != '\0') {
    sweep_prefix_count = SplitTexts(getenv("VANTREL_SWEEP_PREFIXES"), &sweep_prefixes[0][0], PATH_MAX, kMaxTexts);
    sweep_skip_count = SplitTexts(getenv("VANTREL_SWEEP_SKIP"), &sweep_skips[0][0], 256, kMaxTexts);
    if (sweep_prefix_count > 0) sweep_trace_fd = HoldFile(&sweep_trace_file, trace);
  }
  if (wanted == NULL || strcmp(wanted, sweep_program) != 0) return;
  const char* pattern = getenv("VANTREL_SWEEP_PATTERN");
  const char* at = getenv("VANTREL_SWEEP_AT");
  const char* counter = getenv("VANTREL_SWEEP_COUNTER");
  if (pattern == NULL || strlen(pattern) >= sizeof sweep_pattern || at == NULL || counter == NULL) return;
  const int fd = ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open"))(counter, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  void* shared = mmap(NULL, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  NEXT(close)(fd);
  if (shared == MAP_FAILED) return;
  sweep_counter = (long*)shared;
  strcpy(sweep_pattern, pattern);
  sweep_at = atol(at);
  const char* onward = getenv("VANTREL_SWEEP_ONWARD");
  sweep_onward = onward != NULL && strcmp(onward, "1") == 0;
  const char* error = getenv("VANTREL_SWEEP_ERRNO");
  sweep_errno = EIO;
  if (error != NULL && strcmp(error, "ENOSPC") == 0) sweep_errno = ENOSPC;
  if (error != NULL && strcmp(error, "ENOLCK") == 0) sweep_errno = ENOLCK;
  if (error != NULL && strcmp(error, "EAGAIN") == 0) sweep_errno = EAGAIN;
  const char* fired = getenv("VANTREL_SWEEP_FIRED");
  if (fired != NULL && *fired != '\0') sweep_fired_fd = HoldFile(&sweep_fired_file, fired);
  sweep_call = SweepCallNamed(getenv("VANTREL_SWEEP_CALL"));
}

static int SweepOn(enum SweepCall call) { return sweep_trace_fd >= 0 || sweep_call == call; }

static int Traced(const char* path) {
  int inside = 0;
  for (int i = 0; i < sweep_prefix_count && !inside; ++i) {
    const size_t length = strlen(sweep_prefixes[i]);
    inside = strncmp(path, sweep_prefixes[i], length) == 0 && (path[length] == '/' || path[length] == '\0');
  }
  for (int i = 0; i < sweep_skip_count && inside; ++i) inside = strstr(path, sweep_skips[i]) == NULL;
  return inside;
}

static void AppendLine(struct HeldFile* file, const char* format, ...) {
  const int fd = HeldDescriptor(file);
  if (fd < 0) return;
  char line[3 * PATH_MAX];
  va_list arguments;
  va_start(arguments, format);
  const int length = vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (length > 0 && (size_t)length < sizeof line) NEXT(write)(fd, line, (size_t)length);
}

// `path` (absolute) without its "." parts, ".." parts (as written, links
// aside), doubled and ending slashes, into `clean` (`size` bytes).
static void CleanPath(const char* path, char* clean, size_t size) {
  size_t length = 0;
  clean[0] = '\0';
  for (const char* part = path; *part != '\0';) {
    while (*part == '/') ++part;
    const char* end = strchr(part, '/');
    const size_t part_length = end != NULL ? (size_t)(end - part) : strlen(part);
    if (part_length == 0) break;
    if (part_length == 2 && part[0] == '.' && part[1] == '.') {
      while (length > 0 && clean[length - 1] != '/') --length;
      if (length > 0) --length;
    } else if (!(part_length == 1 && part[0] == '.') && length + part_length + 2 < size) {
      clean[length++] = '/';
      memcpy(clean + length, part, part_length);
      length += part_length;
    }
    clean[length] = '\0';
    part += part_length;
  }
  if (length == 0) snprintf(clean, size, "/");
}

// The call `call` on `path` (whole): traced, and true when it is to fail
// (errno set).
static int SweepFails(enum SweepCall call, const char* raw) {
  if (raw == NULL) return 0;
  char path[2 * PATH_MAX + 2];
  CleanPath(raw, path, sizeof path);
  const int saved = errno;
  if (sweep_trace_fd >= 0 && Traced(path)) {
    AppendLine(&sweep_trace_file, "%ld\t@sweep\t%s\t%s\t%s\n", (long)getpid(), sweep_program, kSweepCallNames[call], path);
  }
  errno = saved;
  if (call != sweep_call || sweep_counter == NULL || fnmatch(sweep_pattern, path, 0) != 0) return 0;
  const long n = __atomic_add_fetch(sweep_counter, 1, __ATOMIC_SEQ_CST);
  if (n < sweep_at || (n > sweep_at && !sweep_onward)) return 0;
  if (sweep_fired_fd >= 0) {
    AppendLine(&sweep_fired_file, "%ld\t%s\t%s\t%ld\t%s\n", (long)getpid(), sweep_program, kSweepCallNames[call], n, path);
  }
  errno = sweep_errno;
  return 1;
}

static int SweepFailsOn(enum SweepCall call, int fd) {
  if (!SweepOn(call)) return 0;
  char path[PATH_MAX];
  return DescriptorPath(fd, path) && SweepFails(call, path);
}

// The same for `name` from the folder `dir` (AT_FDCWD: the working folder).
static int SweepFailsAt(enum SweepCall call, int dir, const char* name) {
  if (!SweepOn(call) || name == NULL) return 0;
  char path[2 * PATH_MAX + 2];
  char folder[PATH_MAX];
  if (name[0] == '/') return SweepFails(call, name);
  if (name[0] == '\0' && dir != AT_FDCWD) return SweepFailsOn(call == kSweepStat ? kSweepFstat : call, dir);  // AT_EMPTY_PATH
  if (dir == AT_FDCWD) {
    if (getcwd(folder, sizeof folder) == NULL) return 0;
  } else if (!DescriptorPath(dir, folder)) {
    return 0;
  }
  snprintf(path, sizeof path, "%s/%s", folder, name);
  return SweepFails(call, path);
}


// A stream's call that fails marks the stream, as the disk's error does.
static int SweepStreamFails(enum SweepCall call, FILE* stream) {
  if (stream == NULL || !SweepOn(call)) return 0;
  const int fd = fileno(stream);
  if (fd < 0 || !SweepFailsOn(call, fd)) return 0;
  stream->_flags |= 0x20;  // _IO_ERR_SEEN: ferror() tells of it
  return 1;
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
  if (SweepFailsOn(call == kRead ? kSweepRead : kSweepWrite, fd)) return 1;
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
  if (SweepFailsAt(kSweepOpen, dir, name)) return 1;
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
  if (space >= 0 && SweepFailsOn(kSweepWrite, fd)) return -1;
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

// ---------------------------------------------------------------- folders, removals, record locks
//
// Three more calls for VANTREL_FAULT_CALL, counted and failed as the others:
//   mkdir   (mkdir, mkdirat) of a path that holds the text;
//   rmdir   (rmdir, unlinkat with AT_REMOVEDIR, remove of a folder);
//   unlink  (unlink, unlinkat, remove of a file): a database's journal
//           deleted at its commit;
//   fcntl   the record locks of fcntl (F_SETLK, F_SETLKW, F_OFD_SETLK,
//           F_OFD_SETLKW) on a file that holds the text: a database's locks.
// Read here before the shim's settings leave the environment. The calls
// themselves are defined once, with the sweep's, in the last part of this file.

enum ExtraCall { kExtraNone, kExtraMkdir, kExtraRmdir, kExtraUnlink, kExtraFcntl };
static const char* const kExtraCallNames[] = {"none", "mkdir", "rmdir", "unlink", "fcntl"};
static enum ExtraCall extra_call = kExtraNone;

__attribute__((constructor(65000))) static void ReadExtraCall(void) {
  const char* call = getenv("VANTREL_FAULT_CALL");
  if (call == NULL) return;
  for (int i = 1; i < (int)(sizeof kExtraCallNames / sizeof kExtraCallNames[0]); ++i) {
    if (strcmp(call, kExtraCallNames[i]) == 0) extra_call = (enum ExtraCall)i;
  }
}

// True when this call on `path` is to fail (errno set), as FailsOn.
static int ExtraFails(enum ExtraCall call, const char* path) {
  if (extra_call != call || !PathMatches(path)) return 0;
  ++calls;
  if (calls < fault_at || (calls > fault_at && !fault_onward)) return 0;
  if (fired_fd >= 0) {
    char line[PATH_MAX + 64];
    const int length =
        snprintf(line, sizeof line, "%ld\t%s\t%ld\t%s\n", (long)getpid(), kExtraCallNames[call], calls, path);
    if (length > 0 && (size_t)length < sizeof line) NEXT(write)(fired_fd, line, (size_t)length);
  }
  if (fault_errno == 0) raise(SIGKILL);
  errno = fault_errno;
  return 1;
}

// The same for a name from a folder's descriptor.
static int ExtraFailsAt(enum ExtraCall call, int dir, const char* name) {
  if (extra_call != call) return 0;
  char buffer[2 * PATH_MAX];
  return ExtraFails(call, PathAt(dir, name, buffer));
}

// A removal of `path` (unlink, or rmdir for a folder) that is to fail.
static int RemovalFails(int dir, const char* name, int folder) {
  return ExtraFailsAt(folder ? kExtraRmdir : kExtraUnlink, dir, name);
}

static int IsFolder(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

static int IsRecordLock(int command) {
  return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

static int FcntlFails(int fd, int command) {
  if (extra_call != kExtraFcntl || !IsRecordLock(command)) return 0;
  char target[PATH_MAX];
  return DescriptorPath(fd, target) && ExtraFails(kExtraFcntl, target);
}


// A matching file about to go gives its size back.
static void GiveSpaceBack(const char* path) {
  struct stat info;
  if (space < 0 || !PathMatches(path) || lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return;
  used -= info.st_size;
  if (used < 0) used = 0;
}

int unlink(const char* path) {
  if (SweepFailsAt(kSweepUnlink, AT_FDCWD, path)) return -1;
  if (RemovalFails(AT_FDCWD, path, 0)) return -1;
  GiveSpaceBack(path);
  return NEXT(unlink)(path);
}

int remove(const char* path) {
  if (SweepFailsAt(kSweepUnlink, AT_FDCWD, path)) return -1;
  if (extra_call != kExtraNone && RemovalFails(AT_FDCWD, path, IsFolder(path))) return -1;
  GiveSpaceBack(path);
  return NEXT(remove)(path);
}

int unlinkat(int dir, const char* name, int flags) {
  if (SweepFailsAt((flags & AT_REMOVEDIR) != 0 ? kSweepRmdir : kSweepUnlink, dir, name)) return -1;
  if (RemovalFails(dir, name, (flags & AT_REMOVEDIR) != 0)) return -1;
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
  if (SweepFailsOn(kSweepWrite, fd)) return -1;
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
  if (SweepFailsOn(kSweepSync, fd)) return -1;
  if (fault_call == kSync && Fails(kSync, DescriptorMatches(fd))) return -1;
  return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
  if (SweepFailsOn(kSweepSync, fd)) return -1;
  if (fault_call == kSync && Fails(kSync, DescriptorMatches(fd))) return -1;
  return NEXT(fdatasync)(fd);
}

int close(int fd) {
  if (SweepFailsOn(kSweepClose, fd)) {
    // A failed close still releases the descriptor, as the kernel's does.
    const int error = errno;
    NEXT(close)(fd);
    errno = error;
    return -1;
  }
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
  if (SweepFailsAt(kSweepRename, AT_FDCWD, from)) return -1;
  if (fault_call == kMove && Fails(kMove, PathMatches(from))) return -1;
  return Moved(NEXT(rename)(from, to), from);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (SweepFailsAt(kSweepRename, from_dir, from)) return -1;
  if (fault_call == kMove && Fails(kMove, PathMatches(from))) return -1;
  return Moved(NEXT(renameat)(from_dir, from, to_dir, to), from);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  if (SweepFailsAt(kSweepRename, from_dir, from)) return -1;
  if (fault_call == kMove && Fails(kMove, PathMatches(from))) return -1;
  return Moved(NEXT(renameat2)(from_dir, from, to_dir, to, flags), from);
}

int link(const char* from, const char* to) {
  if (SweepFailsAt(kSweepLink, AT_FDCWD, from)) return -1;
  if (fault_call == kMove && Fails(kMove, PathMatches(from))) return -1;
  return Moved(NEXT(link)(from, to), from);
}

int flock(int fd, int operation) {
  if ((operation & LOCK_UN) == 0 && SweepFailsOn(kSweepLock, fd)) return -1;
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
int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  if (SweepFailsOn(kSweepXattr, fd)) return -1;
  if (no_xattr) {
    errno = ENOTSUP;
    return -1;
  }
  return NEXT(fsetxattr)(fd, name, value, size, flags);
}

// ---------------------------------------------------------------- the traced sweep's calls

int __openat64_2(int dir, const char* path, int flags) {
  if (OpenFails(dir, path)) return -1;
  return ((int (*)(int, const char*, int))dlsym(RTLD_NEXT, "__openat64_2"))(dir, path, flags);
}

int creat(const char* path, mode_t mode) {
  if (OpenFails(AT_FDCWD, path)) return -1;
  return NEXT(creat)(path, mode);
}

int creat64(const char* path, mode_t mode) {
  if (OpenFails(AT_FDCWD, path)) return -1;
  return NEXT(creat64)(path, mode);
}

ssize_t readv(int fd, const struct iovec* buffers, int count) {
  if (SweepFailsOn(kSweepRead, fd)) return -1;
  return NEXT(readv)(fd, buffers, count);
}

ssize_t preadv(int fd, const struct iovec* buffers, int count, off_t offset) {
  if (SweepFailsOn(kSweepRead, fd)) return -1;
  return NEXT(preadv)(fd, buffers, count, offset);
}

ssize_t preadv64(int fd, const struct iovec* buffers, int count, off64_t offset) {
  if (SweepFailsOn(kSweepRead, fd)) return -1;
  return NEXT(preadv64)(fd, buffers, count, offset);
}

ssize_t pwritev(int fd, const struct iovec* buffers, int count, off_t offset) {
  if (SweepFailsOn(kSweepWrite, fd)) return -1;
  return NEXT(pwritev)(fd, buffers, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* buffers, int count, off64_t offset) {
  if (SweepFailsOn(kSweepWrite, fd)) return -1;
  return NEXT(pwritev64)(fd, buffers, count, offset);
}

// The streams read and write inside the C library, below its exported
// calls: their own calls are where they meet the disk.
size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
  if (SweepStreamFails(kSweepRead, stream)) return 0;
  return NEXT(fread)(buffer, size, count, stream);
}

char* fgets(char* buffer, int size, FILE* stream) {
  if (SweepStreamFails(kSweepRead, stream)) return NULL;
  return NEXT(fgets)(buffer, size, stream);
}

ssize_t getdelim(char** line, size_t* size, int delimiter, FILE* stream) {
  if (SweepStreamFails(kSweepRead, stream)) return -1;
  return NEXT(getdelim)(line, size, delimiter, stream);
}

ssize_t getline(char** line, size_t* size, FILE* stream) {
  if (SweepStreamFails(kSweepRead, stream)) return -1;
  return NEXT(getline)(line, size, stream);
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
  if (SweepStreamFails(kSweepWrite, stream)) return 0;
  return NEXT(fwrite)(buffer, size, count, stream);
}

int fputs(const char* text, FILE* stream) {
  if (SweepStreamFails(kSweepWrite, stream)) return EOF;
  return NEXT(fputs)(text, stream);
}

int vfprintf(FILE* stream, const char* format, va_list arguments) {
  if (SweepStreamFails(kSweepWrite, stream)) return -1;
  return NEXT(vfprintf)(stream, format, arguments);
}

int fprintf(FILE* stream, const char* format, ...) {
  if (SweepStreamFails(kSweepWrite, stream)) return -1;
  va_list arguments;
  va_start(arguments, format);
  const int result = NEXT(vfprintf)(stream, format, arguments);
  va_end(arguments);
  return result;
}

// What the program asks of a path without opening it.
int stat(const char* path, struct stat* info) {
  if (SweepFailsAt(kSweepStat, AT_FDCWD, path)) return -1;
  return NEXT(stat)(path, info);
}

int stat64(const char* path, struct stat64* info) {
  if (SweepFailsAt(kSweepStat, AT_FDCWD, path)) return -1;
  return NEXT(stat64)(path, info);
}

int lstat(const char* path, struct stat* info) {
  if (SweepFailsAt(kSweepStat, AT_FDCWD, path)) return -1;
  return NEXT(lstat)(path, info);
}

int lstat64(const char* path, struct stat64* info) {
  if (SweepFailsAt(kSweepStat, AT_FDCWD, path)) return -1;
  return NEXT(lstat64)(path, info);
}

int fstatat(int dir, const char* path, struct stat* info, int flags) {
  if (SweepFailsAt(kSweepStat, dir, path)) return -1;
  return NEXT(fstatat)(dir, path, info, flags);
}

int fstatat64(int dir, const char* path, struct stat64* info, int flags) {
  if (SweepFailsAt(kSweepStat, dir, path)) return -1;
  return NEXT(fstatat64)(dir, path, info, flags);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* info) {
  if (SweepFailsAt(kSweepStat, dir, path)) return -1;
  return NEXT(statx)(dir, path, flags, mask, info);
}

int access(const char* path, int mode) {
  if (SweepFailsAt(kSweepAccess, AT_FDCWD, path)) return -1;
  return NEXT(access)(path, mode);
}

int faccessat(int dir, const char* path, int mode, int flags) {
  if (SweepFailsAt(kSweepAccess, dir, path)) return -1;
  return NEXT(faccessat)(dir, path, mode, flags);
}

int euidaccess(const char* path, int mode) {
  if (SweepFailsAt(kSweepAccess, AT_FDCWD, path)) return -1;
  return NEXT(euidaccess)(path, mode);
}

int eaccess(const char* path, int mode) {
  if (SweepFailsAt(kSweepAccess, AT_FDCWD, path)) return -1;
  return NEXT(eaccess)(path, mode);
}

// A folder's listing.
DIR* opendir(const char* path) {
  if (SweepFailsAt(kSweepList, AT_FDCWD, path)) return NULL;
  return NEXT(opendir)(path);
}

DIR* fdopendir(int fd) {
  if (SweepFailsOn(kSweepList, fd)) return NULL;
  return NEXT(fdopendir)(fd);
}

int scandir(const char* path, struct dirent*** names, int (*filter)(const struct dirent*),
            int (*order)(const struct dirent**, const struct dirent**)) {
  if (SweepFailsAt(kSweepList, AT_FDCWD, path)) return -1;
  return NEXT(scandir)(path, names, filter, order);
}

int scandir64(const char* path, struct dirent64*** names, int (*filter)(const struct dirent64*),
              int (*order)(const struct dirent64**, const struct dirent64**)) {
  if (SweepFailsAt(kSweepList, AT_FDCWD, path)) return -1;
  return NEXT(scandir64)(path, names, filter, order);
}

// ---------------------------------------------------------------- the traced sweep's calls beyond reads and writes
//
// What else the kernel is asked of a path or a descriptor: a folder made
// (mkdir, mkdirat) or removed (rmdir, unlinkat with AT_REMOVEDIR; also in
// unlinkat above), a file removed (unlink, remove, unlinkat above;
// shm_unlink), a sync (fsync, fdatasync above), an advisory lock taken
// (flock above; fcntl's F_SETLK, F_SETLKW, F_OFD_SETLK, F_OFD_SETLKW other
// than a release: a release is never refused), a close (close above,
// fclose), a size set (ftruncate, truncate), a descriptor's stat (fstat;
// fstatat with AT_EMPTY_PATH above), a folder's entries read (readdir), a
// link read (readlink, readlinkat), times set (utimensat, futimens, utimes),
// the mode or owner set (chmod, fchmod, fchmodat, chown, fchown, lchown,
// fchownat), the file system asked (statfs, fstatfs, statvfs, fstatvfs), the
// working folder changed (chdir, fchdir), a link made (link above, linkat,
// symlink, symlinkat: the link's new path for a symbolic one), the shared
// memory opened (shm_open: open of /dev/shm/<name>), a descriptor's extended
// attributes (fgetxattr, fsetxattr above, fremovexattr, flistxattr).

#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/time.h>

int mkdir(const char* path, mode_t mode) {
  if (SweepFailsAt(kSweepMkdir, AT_FDCWD, path) || ExtraFails(kExtraMkdir, path)) return -1;
  return NEXT(mkdir)(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
  if (SweepFailsAt(kSweepMkdir, dir, path) || ExtraFailsAt(kExtraMkdir, dir, path)) return -1;
  return NEXT(mkdirat)(dir, path, mode);
}

int rmdir(const char* path) {
  if (SweepFailsAt(kSweepRmdir, AT_FDCWD, path) || ExtraFails(kExtraRmdir, path)) return -1;
  return NEXT(rmdir)(path);
}

int shm_open(const char* name, int flags, mode_t mode) {
  char path[PATH_MAX];
  snprintf(path, sizeof path, "/dev/shm/%s", name[0] == '/' ? name + 1 : name);
  if (SweepFailsAt(kSweepOpen, AT_FDCWD, path)) return -1;
  return NEXT(shm_open)(name, flags, mode);
}

int shm_unlink(const char* name) {
  char path[PATH_MAX];
  snprintf(path, sizeof path, "/dev/shm/%s", name[0] == '/' ? name + 1 : name);
  if (SweepFailsAt(kSweepUnlink, AT_FDCWD, path)) return -1;
  return NEXT(shm_unlink)(name);
}

// Whether fcntl's `command` with `argument` takes a lock (a release aside).
static int TakesLock(int command, void* argument) {
  if (command != F_SETLK && command != F_SETLKW && command != F_OFD_SETLK && command != F_OFD_SETLKW) return 0;
  return argument != NULL && ((struct flock*)argument)->l_type != F_UNLCK;
}

#define FCNTL(name)                                                                  \
  int name(int fd, int command, ...) {                                               \
    va_list arguments;                                                               \
    va_start(arguments, command);                                                    \
    void* argument = va_arg(arguments, void*);                                       \
    va_end(arguments);                                                               \
    if (TakesLock(command, argument) && SweepFailsOn(kSweepLock, fd)) return -1;     \
    if (FcntlFails(fd, command)) return -1;                                          \
    return ((int (*)(int, int, ...))dlsym(RTLD_NEXT, #name))(fd, command, argument); \
  }
FCNTL(fcntl)
FCNTL(fcntl64)

int fclose(FILE* stream) {
  if (stream != NULL && SweepOn(kSweepClose) && SweepFailsOn(kSweepClose, fileno(stream))) {
    const int error = errno;
    NEXT(fclose)(stream);
    errno = error;
    return EOF;
  }
  return NEXT(fclose)(stream);
}

// The calls on a descriptor, a path, or a path from a folder, refused as
// `call` before they are made.
#define ON_DESCRIPTOR(type, name, call, params, args) \
  type name params {                                  \
    if (SweepFailsOn(call, fd)) return -1;            \
    return NEXT(name) args;                           \
  }
#define ON_PATH(type, name, call, params, args)          \
  type name params {                                     \
    if (SweepFailsAt(call, AT_FDCWD, path)) return -1;   \
    return NEXT(name) args;                              \
  }
#define ON_PATH_AT(type, name, call, params, args) \
  type name params {                               \
    if (SweepFailsAt(call, dir, path)) return -1;  \
    return NEXT(name) args;                        \
  }

ON_DESCRIPTOR(int, ftruncate, kSweepTruncate, (int fd, off_t size), (fd, size))
ON_DESCRIPTOR(int, ftruncate64, kSweepTruncate, (int fd, off64_t size), (fd, size))
ON_PATH(int, truncate, kSweepTruncate, (const char* path, off_t size), (path, size))
ON_PATH(int, truncate64, kSweepTruncate, (const char* path, off64_t size), (path, size))
ON_DESCRIPTOR(int, fstat, kSweepFstat, (int fd, struct stat* info), (fd, info))
ON_DESCRIPTOR(int, fstat64, kSweepFstat, (int fd, struct stat64* info), (fd, info))
ON_PATH(ssize_t, readlink, kSweepReadlink, (const char* path, char* buffer, size_t size), (path, buffer, size))
ON_PATH_AT(ssize_t, readlinkat, kSweepReadlink, (int dir, const char* path, char* buffer, size_t size),
           (dir, path, buffer, size))
// The C library declares utimensat's path never null, yet the kernel takes
// a null one, and gzip passes it: asked through a call the declaration
// does not cover.
static int IsNull(const void* pointer) { return pointer == NULL; }

// With no path, utimensat sets the times of the descriptor itself: that is
// how gzip keeps a file's times.
int utimensat(int dir, const char* path, const struct timespec times[2], int flags) {
  if (IsNull(path) ? SweepFailsOn(kSweepUtime, dir) : SweepFailsAt(kSweepUtime, dir, path)) return -1;
  return NEXT(utimensat)(dir, path, times, flags);
}
ON_DESCRIPTOR(int, futimens, kSweepUtime, (int fd, const struct timespec times[2]), (fd, times))
ON_PATH(int, utimes, kSweepUtime, (const char* path, const struct timeval times[2]), (path, times))
ON_PATH(int, chmod, kSweepChmod, (const char* path, mode_t mode), (path, mode))
ON_DESCRIPTOR(int, fchmod, kSweepChmod, (int fd, mode_t mode), (fd, mode))
ON_PATH_AT(int, fchmodat, kSweepChmod, (int dir, const char* path, mode_t mode, int flags), (dir, path, mode, flags))
ON_PATH(int, chown, kSweepChown, (const char* path, uid_t owner, gid_t group), (path, owner, group))
ON_PATH(int, lchown, kSweepChown, (const char* path, uid_t owner, gid_t group), (path, owner, group))
ON_DESCRIPTOR(int, fchown, kSweepChown, (int fd, uid_t owner, gid_t group), (fd, owner, group))
ON_PATH_AT(int, fchownat, kSweepChown, (int dir, const char* path, uid_t owner, gid_t group, int flags),
           (dir, path, owner, group, flags))
ON_PATH(int, statfs, kSweepStatfs, (const char* path, struct statfs* info), (path, info))
ON_PATH(int, statfs64, kSweepStatfs, (const char* path, struct statfs64* info), (path, info))
ON_DESCRIPTOR(int, fstatfs, kSweepStatfs, (int fd, struct statfs* info), (fd, info))
ON_DESCRIPTOR(int, fstatfs64, kSweepStatfs, (int fd, struct statfs64* info), (fd, info))
ON_PATH(int, statvfs, kSweepStatfs, (const char* path, struct statvfs* info), (path, info))
ON_PATH(int, statvfs64, kSweepStatfs, (const char* path, struct statvfs64* info), (path, info))
ON_DESCRIPTOR(int, fstatvfs, kSweepStatfs, (int fd, struct statvfs* info), (fd, info))
ON_DESCRIPTOR(int, fstatvfs64, kSweepStatfs, (int fd, struct statvfs64* info), (fd, info))
ON_DESCRIPTOR(ssize_t, fgetxattr, kSweepXattr, (int fd, const char* name, void* value, size_t size),
              (fd, name, value, size))
ON_DESCRIPTOR(int, fremovexattr, kSweepXattr, (int fd, const char* name), (fd, name))
ON_DESCRIPTOR(ssize_t, flistxattr, kSweepXattr, (int fd, char* list, size_t size), (fd, list, size))
ON_PATH(int, chdir, kSweepChdir, (const char* path), (path))
ON_DESCRIPTOR(int, fchdir, kSweepChdir, (int fd), (fd))

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  if (SweepFailsAt(kSweepLink, from_dir, from)) return -1;
  return NEXT(linkat)(from_dir, from, to_dir, to, flags);
}

int symlink(const char* target, const char* path) {
  if (SweepFailsAt(kSweepLink, AT_FDCWD, path)) return -1;
  return NEXT(symlink)(target, path);
}

int symlinkat(const char* target, int dir, const char* path) {
  if (SweepFailsAt(kSweepLink, dir, path)) return -1;
  return NEXT(symlinkat)(target, dir, path);
}

// A folder's entries: the kernel's getdents refused leaves readdir's NULL
// with errno set.
struct dirent* readdir(DIR* folder) {
  if (SweepOn(kSweepReaddir) && SweepFailsOn(kSweepReaddir, dirfd(folder))) return NULL;
  return NEXT(readdir)(folder);
}

struct dirent64* readdir64(DIR* folder) {
  if (SweepOn(kSweepReaddir) && SweepFailsOn(kSweepReaddir, dirfd(folder))) return NULL;
  return NEXT(readdir64)(folder);
}
