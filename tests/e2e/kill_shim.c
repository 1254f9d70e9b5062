// Preloaded (LD_PRELOAD) into the run's program by the whole-run tests, so
// that the program ends at a point the run itself defines, never after a
// guessed delay:
//
//   VANTREL_STOP_LEAVING_ROW=<row>[:<visit>][,...]   the process stops
//       itself (SIGSTOP) just before the run state moves on from a plan row
//       of the list (to another row, or, after the plan's last row, to
//       another state of the run, whose entry is logged), or just after the
//       run state says "resume" while that row is the current one (a reboot
//       row readies the restart; when a transaction holds that statement,
//       once the transaction has committed). With a visit, only while the run state
//       names the row for the visit-th time in this process (a retry runs
//       the rows after its checkpoint again); without, at every visit. The
//       error and fatal plans' rows count as the main plan's: the run state
//       names them alike. The
//       test reads the state from the database while the process is stopped
//       and then kills it, or lets it go on (SIGCONT) to the next row of the
//       list.
//   VANTREL_KILL_AT_WRITE=<n> with VANTREL_KILL_DATABASE=<path>   the n-th
//       write to the database file while its rollback journal exists writes
//       half of its bytes, then the process gets SIGKILL: a power loss in the
//       middle of a transaction.
//   VANTREL_STOP_AFTER_STATUS=<status>   the process stops itself (SIGSTOP)
//       once the run status <status> is stored: just after the statement
//       that writes it, or, when a transaction holds that statement, just
//       after the transaction commits.
//   VANTREL_STOP_AFTER_WRITE_TO=<file>   the process stops itself (SIGSTOP)
//       just after its first write to <file> (the power journal: a reboot
//       asked for, the process not yet ended).
//   VANTREL_MARK_FIRST_ROW=<file>   when the run state first names a plan row
//       (the request for it goes out next), the process writes the row and
//       the monotonic clock's nanoseconds to <file> and ends at once.
//
// With VANTREL_SHIM_PROGRAM=<path> it acts only in a process running that
// program file and passes through the others (the machine tool that starts
// it) untouched. The process it acts in takes it out of the environment its
// own children inherit. Built without the sanitizers, so that it can be
// preloaded into a sanitized program.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

typedef struct sqlite3_stmt sqlite3_stmt;

// The rows to stop at, each with the visit it applies to (0: every visit)
// and how often the run state has named it so far; none when
// stop_row_count is 0.
struct StopRow {
  long row;
  long visit;
  long visits;
};
static struct StopRow stop_rows[16];
static int stop_row_count = 0;
static long current_row = -1;
static long kill_at_write = -1;
static long journal_writes = 0;
static const char* mark_file = NULL;
static char stop_status_sql[96];  // the status write to stop after; empty for none
static int status_written = 0;    // it was stepped; the stop comes at its commit
static char database_path[PATH_MAX];
static char stop_write_path[PATH_MAX];  // empty: no stop after a write
static char journal_path[PATH_MAX + 16];

static long NumberOrMinusOne(const char* text) { return text != NULL && *text != '\0' ? atol(text) : -1; }

static void ReadStopRows(const char* list) {
  for (const char* at = list; at != NULL && *at != '\0' && stop_row_count < 16;) {
    const long row = NumberOrMinusOne(at);
    const char* end = strchr(at, ',');
    const char* visit = strchr(at, ':');
    const int has_visit = visit != NULL && (end == NULL || visit < end);
    if (row >= 0) {
      stop_rows[stop_row_count].row = row;
      stop_rows[stop_row_count].visit = has_visit ? NumberOrMinusOne(visit + 1) : 0;
      stop_rows[stop_row_count].visits = 0;
      ++stop_row_count;
    }
    at = end != NULL ? end + 1 : NULL;
  }
}

// The run state names `row` anew.
static void CountVisit(long row) {
  for (int i = 0; i < stop_row_count; ++i) {
    if (stop_rows[i].row == row) ++stop_rows[i].visits;
  }
}

static int IsStopRow(long row) {
  for (int i = 0; i < stop_row_count; ++i) {
    if (stop_rows[i].row == row && (stop_rows[i].visit == 0 || stop_rows[i].visit == stop_rows[i].visits)) return 1;
  }
  return 0;
}

// True when the shim is to act in this process.
static int IsTheProgram(void) {
  const char* program = getenv("VANTREL_SHIM_PROGRAM");
  if (program == NULL || *program == '\0') return 1;
  char wanted[PATH_MAX], running[PATH_MAX];
  return realpath(program, wanted) != NULL && realpath("/proc/self/exe", running) != NULL &&
         strcmp(wanted, running) == 0;
}

__attribute__((constructor)) static void ReadSettings(void) {
  if (!IsTheProgram()) return;
  mark_file = getenv("VANTREL_MARK_FIRST_ROW");
  if (mark_file != NULL && *mark_file == '\0') mark_file = NULL;
  ReadStopRows(getenv("VANTREL_STOP_LEAVING_ROW"));
  const char* status = getenv("VANTREL_STOP_AFTER_STATUS");
  if (status != NULL && *status != '\0' && strlen(status) < 32) {
    snprintf(stop_status_sql, sizeof stop_status_sql, "SET value = '%s' WHERE key = 'status'", status);
  }
  const char* written = getenv("VANTREL_STOP_AFTER_WRITE_TO");
  if (written != NULL && *written != '\0' && strlen(written) < sizeof stop_write_path) {
    strcpy(stop_write_path, written);
  }
  kill_at_write = NumberOrMinusOne(getenv("VANTREL_KILL_AT_WRITE"));
  const char* database = getenv("VANTREL_KILL_DATABASE");
  if (database != NULL && realpath(database, database_path) != NULL) {
    strcpy(journal_path, database_path);
    strcat(journal_path, "-journal");
  } else {
    kill_at_write = -1;
  }
  unsetenv("LD_PRELOAD");
  unsetenv("VANTREL_STOP_LEAVING_ROW");
  unsetenv("VANTREL_KILL_AT_WRITE");
  unsetenv("VANTREL_KILL_DATABASE");
  unsetenv("VANTREL_MARK_FIRST_ROW");
  unsetenv("VANTREL_STOP_AFTER_STATUS");
  unsetenv("VANTREL_STOP_AFTER_WRITE_TO");
  unsetenv("VANTREL_SHIM_PROGRAM");
}

// Writes "<row> <monotonic nanoseconds>" to the mark file and ends the
// process.
static void MarkAndEnd(long row) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[96];
  const int length =
      snprintf(line, sizeof line, "%ld %lld\n", row, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  const int fd = open(mark_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const ssize_t written = write(fd, line, (size_t)length);
    (void)written;
    close(fd);
  }
  _exit(0);
}

// --- the run state, seen in the statements the program steps ---------------

static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

// The text after `marker` in `sql` when it is a quoted value: its number,
// or -1.
static long QuotedNumberAfter(const char* sql, const char* marker) {
  const char* at = strstr(sql, marker);
  return at != NULL ? NumberOrMinusOne(at + strlen(marker)) : -1;
}

// What a statement does to the run, from its text with its bound values:
// the new row for an UPDATE of "aggregation_id" (>= 0), -2 for the status
// "resume", -3 for the log row of a state's entry, -1 for anything else.
static long RunStateChange(sqlite3_stmt* statement) {
  char* (*expanded_sql)(sqlite3_stmt*) = (char* (*)(sqlite3_stmt*))Next("sqlite3_expanded_sql");
  void (*free_sql)(void*) = (void (*)(void*))Next("sqlite3_free");
  if (expanded_sql == NULL || free_sql == NULL) return -1;
  char* sql = expanded_sql(statement);
  if (sql == NULL) return -1;
  long change = -1;
  if (strncmp(sql, "UPDATE 'state' SET value = ", 27) == 0) {
    if (strstr(sql, "WHERE key = 'aggregation_id'") != NULL) {
      change = QuotedNumberAfter(sql, "SET value = '");
    } else if (strstr(sql, "SET value = 'resume' WHERE key = 'status'") != NULL) {
      change = -2;
    }
  } else if (strncmp(sql, "INSERT", 6) == 0 && strstr(sql, ": Entering state'") != NULL) {
    change = -3;
  }
  free_sql(sql);
  return change;
}

typedef struct sqlite3 sqlite3;

// Whether the statement writes the run status to stop after.
static int WritesStopStatus(sqlite3_stmt* statement) {
  char* (*expanded_sql)(sqlite3_stmt*) = (char* (*)(sqlite3_stmt*))Next("sqlite3_expanded_sql");
  void (*free_sql)(void*) = (void (*)(void*))Next("sqlite3_free");
  if (expanded_sql == NULL || free_sql == NULL) return 0;
  char* sql = expanded_sql(statement);
  if (sql == NULL) return 0;
  const int writes = strncmp(sql, "UPDATE 'state' SET value = ", 27) == 0 && strstr(sql, stop_status_sql) != NULL;
  free_sql(sql);
  return writes;
}

// Steps the statement and stops the process once the status is stored.
static int StepAndStopAfterStatus(int (*step)(sqlite3_stmt*), sqlite3_stmt* statement) {
  if (!status_written && WritesStopStatus(statement)) status_written = 1;
  const int result = step(statement);
  sqlite3* (*handle_of)(sqlite3_stmt*) = (sqlite3* (*)(sqlite3_stmt*))Next("sqlite3_db_handle");
  int (*autocommit)(sqlite3*) = (int (*)(sqlite3*))Next("sqlite3_get_autocommit");
  if (status_written == 1 && handle_of != NULL && autocommit != NULL && autocommit(handle_of(statement))) {
    status_written = 2;  // once
    raise(SIGSTOP);
  }
  return result;
}

// Whether the statement's connection is inside a transaction.
static int InTransaction(sqlite3_stmt* statement) {
  sqlite3* (*handle_of)(sqlite3_stmt*) = (sqlite3* (*)(sqlite3_stmt*))Next("sqlite3_db_handle");
  int (*autocommit)(sqlite3*) = (int (*)(sqlite3*))Next("sqlite3_get_autocommit");
  return handle_of != NULL && autocommit != NULL && !autocommit(handle_of(statement));
}

// A "resume" written inside a transaction is stored only once that
// transaction commits: the stop waits for the first statement after it.
static int resume_stop_pending = 0;

// Steps the statement, marking and stopping at the rows asked for.
static int StepWithRowStops(sqlite3_stmt* statement) {
  int (*step)(sqlite3_stmt*) = (int (*)(sqlite3_stmt*))Next("sqlite3_step");
  if (stop_row_count == 0 && mark_file == NULL) return step(statement);
  const long change = RunStateChange(statement);
  if (mark_file != NULL && change >= 1) MarkAndEnd(change);
  // Only marking: no row to stop at, so the stops below never apply (their
  // test of the current row against -1 would stop at the first state entry).
  if (stop_row_count == 0) return step(statement);
  if (change >= 0 && change != current_row) {
    if (IsStopRow(current_row)) raise(SIGSTOP);
    current_row = change;
    CountVisit(change);
  }
  if (change == -3 && IsStopRow(current_row)) raise(SIGSTOP);
  const int result = step(statement);
  if (change == -2 && IsStopRow(current_row)) resume_stop_pending = 1;
  if (resume_stop_pending && !InTransaction(statement)) {
    resume_stop_pending = 0;
    raise(SIGSTOP);
  }
  return result;
}

int sqlite3_step(sqlite3_stmt* statement) {
  if (stop_status_sql[0] != '\0') return StepAndStopAfterStatus(StepWithRowStops, statement);
  return StepWithRowStops(statement);
}

// --- writes to the database file ---------------------------------------------

static int IsFile(int fd, const char* path) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return 0;
  target[length] = '\0';
  return strcmp(target, path) == 0;
}

static int IsDatabase(int fd) { return IsFile(fd, database_path); }

// True when this write is the one to die in.
static int IsFatalWrite(int fd) {
  if (kill_at_write < 1 || !IsDatabase(fd) || access(journal_path, F_OK) != 0) return 0;
  return ++journal_writes == kill_at_write;
}

typedef ssize_t (*PositionedWrite)(int, const void*, size_t, off_t);

static ssize_t WritePositioned(const char* name, int fd, const void* buffer, size_t count, off_t offset) {
  PositionedWrite next = (PositionedWrite)Next(name);
  if (IsFatalWrite(fd)) {
    next(fd, buffer, count / 2, offset);
    raise(SIGKILL);
  }
  return next(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  return WritePositioned("pwrite64", fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return WritePositioned("pwrite", fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  ssize_t (*next)(int, const void*, size_t) = (ssize_t (*)(int, const void*, size_t))Next("write");
  if (IsFatalWrite(fd)) {
    next(fd, buffer, count / 2);
    raise(SIGKILL);
  }
  const ssize_t result = next(fd, buffer, count);
  if (stop_write_path[0] != '\0' && IsFile(fd, stop_write_path)) {
    stop_write_path[0] = '\0';  // once
    raise(SIGSTOP);
  }
  return result;
}
