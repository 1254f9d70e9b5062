// Preloaded (LD_PRELOAD) into the run's program by the whole-run tests, so
// that the database stops taking writes at a point the run itself defines,
// as a failing disk would:
//
//   VANTREL_FAIL_WRITES_FROM_ROW=<row> with VANTREL_FAIL_DATABASE=<path>
//       once the run state names the plan row <row> (the request for it
//       goes out next), every write to the database file and to its
//       rollback journal fails with EIO, and so does every sync of them.
//   VANTREL_FAIL_WRITES_FROM_SQL=<text> with VANTREL_FAIL_DATABASE=<path>
//       the same, once a statement whose text (with its bound values)
//       holds <text> is stepped: that statement's own write still lands
//       when no transaction holds it.
//   VANTREL_FAIL_WRITES_FROM_FILE=<text> with VANTREL_FAIL_DATABASE=<path>
//       the same, once a file whose path holds <text> is opened (open,
//       openat) or written (write, writev, pwrite): a step of the program that makes
//       a file of its own (a results XML, a chart picture, a report's aside
//       file) is where the database stops taking writes.
//   VANTREL_FAIL_AT_STATEMENT=<n> with VANTREL_FAIL_DATABASE=<path>
//       the same, from the n-th statement the process steps on (its n-th
//       call of sqlite3_step, counted from 1): the fault is in place before
//       that statement runs.
//   VANTREL_FAIL_ERRNO=ENOSPC   the failing calls say the disk is full (a
//       journal that cannot grow) instead of EIO.
//   VANTREL_TRACE_STATEMENTS=<file> with VANTREL_FAIL_DATABASE=<path>
//       appends a line "<pid>\t<n>\t<reads>\t<writes>\t<sql>\t<bound>" to
//       <file> for each statement stepped: n as above, the reads and the
//       writes (syncs among them) of the database file and its journal made
//       before it, the statement's text without its bound values and the
//       first 200 characters of it with them, each on one line. A
//       caller picks the n to place a fault at from it; two statements with
//       the same reads (writes) before them meet a read (write) fault at the
//       same call. When the process ends (exit) it appends
//       "<pid>\tend\t<reads>\t<writes>": a fault after the last statement's
//       calls would wait for a call that never comes.
//   VANTREL_FAIL_FIRED=<file>   the first call that fails appends a line
//       "<pid>\t<read|write>\t<statement n>" to <file>, so that a caller
//       knows the fault was met and not waited for in vain.
//   VANTREL_FAIL_PROGRAM=<name>  the shim acts only in a process whose
//       program file is named <name>; in any other it does nothing and
//       leaves the environment alone, so that the settings pass through a
//       launcher (the machine tool's boot) to the program it starts.
//   VANTREL_SWEEP_PRELOAD=<paths>  the LD_PRELOAD the program's children
//       get instead of none: the file fault shim's sweep mode, which every
//       program of the run inherits, keeps tracing in them.
//
// Reads go on working, as they do on a disk whose writes fail; with
// VANTREL_FAIL_READS=1 they fail as well, with VANTREL_FAIL_READS=only they
// alone fail (writes go on working). With VANTREL_FAIL_ONCE=1 only the
// first call that would fail does, and every later one works again: a
// passing disk error. The process
// it acts in takes it out of the environment its own children inherit.
// Built without the sanitizers, so that it can be preloaded into a
// sanitized program.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include "shim_program.h"

typedef struct sqlite3_stmt sqlite3_stmt;

static long fail_from_row = -1;
static char fail_from_sql[256];
static char fail_from_file[256];
static int fail_errno = EIO;
static int failing = 0;
static int fail_reads = 0;  // 1: reads fail too, 2: only reads fail
static int fail_once = 0;
static int spent = 0;  // the one failure of VANTREL_FAIL_ONCE came
static long fail_at_statement = -1;
static long statements = 0;  // stepped so far by this process
static int trace_fd = -1;
static long traced_reads = 0, traced_writes = 0;  // of the database file, so far
static char database_path[PATH_MAX];
static char journal_path[PATH_MAX + 16];
static int fired_fd = -1;
static int fired = 0;

static void* Next(const char* name);

static int IsTheProgram(void) { return RunsTheProgramNamedIn("VANTREL_FAIL_PROGRAM"); }

__attribute__((constructor)) static void ReadSettings(void) {
  if (!IsTheProgram()) return;
  const char* trace = getenv("VANTREL_TRACE_STATEMENTS");
  if (trace != NULL && *trace != '\0') {
    trace_fd = ((int (*)(const char*, int, ...))Next("open"))(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  const char* statement = getenv("VANTREL_FAIL_AT_STATEMENT");
  const char* row = getenv("VANTREL_FAIL_WRITES_FROM_ROW");
  const char* sql = getenv("VANTREL_FAIL_WRITES_FROM_SQL");
  const char* database = getenv("VANTREL_FAIL_DATABASE");
  const char* error = getenv("VANTREL_FAIL_ERRNO");
  const int has_row = row != NULL && *row != '\0';
  const int has_sql = sql != NULL && *sql != '\0' && strlen(sql) < sizeof fail_from_sql;
  const char* file = getenv("VANTREL_FAIL_WRITES_FROM_FILE");
  const int has_file = file != NULL && *file != '\0' && strlen(file) < sizeof fail_from_file;
  const int has_statement = statement != NULL && atol(statement) > 0;
  if ((has_row || has_sql || has_file || has_statement || trace_fd >= 0) && database != NULL && realpath(database, database_path) != NULL) {
    if (has_row) fail_from_row = atol(row);
    if (has_sql) strcpy(fail_from_sql, sql);
    if (has_file) strcpy(fail_from_file, file);
    if (has_statement) fail_at_statement = atol(statement);
    strcpy(journal_path, database_path);
    strcat(journal_path, "-journal");
    const char* reads = getenv("VANTREL_FAIL_READS");
    fail_reads = reads == NULL ? 0 : strcmp(reads, "1") == 0 ? 1 : strcmp(reads, "only") == 0 ? 2 : 0;
    const char* once = getenv("VANTREL_FAIL_ONCE");
    fail_once = once != NULL && strcmp(once, "1") == 0;
  }
  if (error != NULL && strcmp(error, "ENOSPC") == 0) fail_errno = ENOSPC;
  const char* fired_file = getenv("VANTREL_FAIL_FIRED");
  if (fired_file != NULL && *fired_file != '\0') {
    fired_fd = ((int (*)(const char*, int, ...))Next("open"))(fired_file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  unsetenv("VANTREL_FAIL_FIRED");
  // The traced sweep's file shim goes on into the children; nothing else does.
  const char* kept = getenv("VANTREL_SWEEP_PRELOAD");
  if (kept != NULL && *kept != '\0') {
    setenv("LD_PRELOAD", kept, 1);
  } else {
    unsetenv("LD_PRELOAD");
  }
  unsetenv("VANTREL_FAIL_READS");
  unsetenv("VANTREL_FAIL_ONCE");
  unsetenv("VANTREL_FAIL_WRITES_FROM_ROW");
  unsetenv("VANTREL_FAIL_DATABASE");
  unsetenv("VANTREL_FAIL_WRITES_FROM_SQL");
  unsetenv("VANTREL_FAIL_WRITES_FROM_FILE");
  unsetenv("VANTREL_FAIL_ERRNO");
  unsetenv("VANTREL_FAIL_AT_STATEMENT");
  unsetenv("VANTREL_TRACE_STATEMENTS");
  unsetenv("VANTREL_FAIL_PROGRAM");
}

static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

// Appends `text` to `line` (of `size` bytes, `length` of them used) on one line.
static size_t Append(char* line, size_t size, size_t length, const char* text) {
  for (; *text != '\0' && length < size - 1; ++text) {
    line[length++] = *text == '\n' || *text == '\r' || *text == '\t' ? ' ' : *text;
  }
  return length;
}

// The statement's line of the trace.
static void Trace(long n, sqlite3_stmt* statement) {
  const char* (*plain_sql)(sqlite3_stmt*) = (const char* (*)(sqlite3_stmt*))Next("sqlite3_sql");
  char* (*expanded_sql)(sqlite3_stmt*) = (char* (*)(sqlite3_stmt*))Next("sqlite3_expanded_sql");
  void (*free_sql)(void*) = (void (*)(void*))Next("sqlite3_free");
  const char* sql = plain_sql != NULL ? plain_sql(statement) : NULL;
  char* expanded = expanded_sql != NULL ? expanded_sql(statement) : NULL;
  char line[4096];
  size_t length = (size_t)snprintf(line, sizeof line, "%ld\t%ld\t%ld\t%ld\t", (long)getpid(), n,
                                   __atomic_load_n(&traced_reads, __ATOMIC_SEQ_CST),
                                   __atomic_load_n(&traced_writes, __ATOMIC_SEQ_CST));
  length = Append(line, sizeof line - 256, length, sql != NULL ? sql : "?");
  line[length++] = '\t';
  if (expanded != NULL) {
    // Enough of the bound values to tell what is stored, never a whole picture.
    if (strlen(expanded) > 200) expanded[200] = '\0';
    length = Append(line, sizeof line, length, expanded);
    free_sql(expanded);
  }
  line[length++] = '\n';
  ((ssize_t (*)(int, const void*, size_t))Next("write"))(trace_fd, line, length);
}

// The trace's last line: the calls made after the last statement.
__attribute__((destructor)) static void TraceEnd(void) {
  if (trace_fd < 0) return;
  char line[128];
  const int length = snprintf(line, sizeof line, "%ld\tend\t%ld\t%ld\n", (long)getpid(),
                              __atomic_load_n(&traced_reads, __ATOMIC_SEQ_CST),
                              __atomic_load_n(&traced_writes, __ATOMIC_SEQ_CST));
  if (length > 0) ((ssize_t (*)(int, const void*, size_t))Next("write"))(trace_fd, line, (size_t)length);
}

// The first failing call's line in VANTREL_FAIL_FIRED's file.
static void NoteFired(int is_read) {
  if (fired_fd < 0 || __atomic_exchange_n(&fired, 1, __ATOMIC_SEQ_CST)) return;
  char line[128];
  const int length = snprintf(line, sizeof line, "%ld\t%s\t%ld\n", (long)getpid(), is_read ? "read" : "write",
                              __atomic_load_n(&statements, __ATOMIC_SEQ_CST));
  if (length > 0) ((ssize_t (*)(int, const void*, size_t))Next("write"))(fired_fd, line, (size_t)length);
}

// Whether the file behind `fd` is the database or its journal.
static int IsDatabaseFile(int fd) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return 0;
  target[length] = '\0';
  return strcmp(target, database_path) == 0 || strcmp(target, journal_path) == 0;
}

// The database starts failing once the file named by `path` is touched.
static void WatchPath(const char* path) {
  if (!failing && !spent && fail_from_file[0] != '\0' && path != NULL && strstr(path, fail_from_file) != NULL) failing = 1;
}

static void WatchDescriptor(int fd) {
  if (failing || fail_from_file[0] == '\0') return;
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return;
  target[length] = '\0';
  WatchPath(target);
}

// The mode argument is there only when a file may be made.
static mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  WatchPath(path);
  return ((int (*)(const char*, int, ...))Next("open"))(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  WatchPath(path);
  return ((int (*)(const char*, int, ...))Next("open64"))(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  WatchPath(path);
  return ((int (*)(int, const char*, int, ...))Next("openat"))(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  WatchPath(path);
  return ((int (*)(int, const char*, int, ...))Next("openat64"))(dir, path, flags, mode);
}

static int Fails(int fd, int is_read) {
  WatchDescriptor(fd);
  if (!failing || !IsDatabaseFile(fd)) return 0;
  NoteFired(is_read);
  errno = fail_errno;
  if (fail_once) {
    failing = 0;
    spent = 1;
  }
  return 1;
}

// The trace counts the database file's reads and writes.
static void Count(int fd, long* calls) {
  if (trace_fd >= 0 && IsDatabaseFile(fd)) __atomic_add_fetch(calls, 1, __ATOMIC_SEQ_CST);
}

static int WriteFails(int fd) {
  Count(fd, &traced_writes);
  if (fail_reads != 2) return Fails(fd, 0);
  WatchDescriptor(fd);
  return 0;
}

int sqlite3_step(sqlite3_stmt* statement) {
  int (*step)(sqlite3_stmt*) = (int (*)(sqlite3_stmt*))Next("sqlite3_step");
  const long n = __atomic_add_fetch(&statements, 1, __ATOMIC_SEQ_CST);
  if (trace_fd >= 0) Trace(n, statement);
  if (fail_at_statement > 0 && n == fail_at_statement && !failing && !spent) failing = 1;
  if ((fail_from_row >= 0 || fail_from_sql[0] != '\0') && !failing && !spent) {
    char* (*expanded_sql)(sqlite3_stmt*) = (char* (*)(sqlite3_stmt*))Next("sqlite3_expanded_sql");
    void (*free_sql)(void*) = (void (*)(void*))Next("sqlite3_free");
    char* sql = expanded_sql != NULL ? expanded_sql(statement) : NULL;
    if (sql != NULL) {
      char wanted[96];
      snprintf(wanted, sizeof wanted, "SET value = '%ld' WHERE key = 'aggregation_id'", fail_from_row);
      const int names_row = (fail_from_row >= 0 && strncmp(sql, "UPDATE 'state' SET value = ", 27) == 0 &&
                             strstr(sql, wanted) != NULL) ||
                            (fail_from_sql[0] != '\0' && strstr(sql, fail_from_sql) != NULL);
      free_sql(sql);
      // The row's own update is the last write that still lands.
      if (names_row) {
        const int result = step(statement);
        failing = 1;
        return result;
      }
    }
  }
  return step(statement);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  if (WriteFails(fd)) return -1;
  return ((ssize_t (*)(int, const void*, size_t, off_t))Next("pwrite64"))(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (WriteFails(fd)) return -1;
  return ((ssize_t (*)(int, const void*, size_t, off_t))Next("pwrite"))(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (WriteFails(fd)) return -1;
  return ((ssize_t (*)(int, const void*, size_t))Next("write"))(fd, buffer, count);
}

// A stream's large writes (a picture's bytes) go out through writev.
ssize_t writev(int fd, const struct iovec* buffers, int count) {
  if (WriteFails(fd)) return -1;
  return ((ssize_t (*)(int, const struct iovec*, int))Next("writev"))(fd, buffers, count);
}

static int ReadFails(int fd) {
  Count(fd, &traced_reads);
  return fail_reads != 0 && Fails(fd, 1);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  if (ReadFails(fd)) return -1;
  return ((ssize_t (*)(int, void*, size_t, off_t))Next("pread64"))(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (ReadFails(fd)) return -1;
  return ((ssize_t (*)(int, void*, size_t, off_t))Next("pread"))(fd, buffer, count, offset);
}

ssize_t read(int fd, void* buffer, size_t count) {
  if (ReadFails(fd)) return -1;
  return ((ssize_t (*)(int, void*, size_t))Next("read"))(fd, buffer, count);
}

int fsync(int fd) {
  if (WriteFails(fd)) return -1;
  return ((int (*)(int))Next("fsync"))(fd);
}

int fdatasync(int fd) {
  if (WriteFails(fd)) return -1;
  return ((int (*)(int))Next("fdatasync"))(fd);
}
