#include "core/database/database.h"

#include <errno.h>  // program_invocation_short_name: the "<program>: " of every message
#include <sqlite3.h>
#include <wx/log.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/database/statement.h"
#include "core/database/statement_cache.h"
#include "platform/expand_path.h"
#include "platform/numbers.h"

namespace core {
namespace {

constexpr size_t kMaxPathBytes = 255;
constexpr int kBusyTimeoutMs = 5000;

// The connection record: the expanded path as opened, its handle and its
// kept statements. The handle closes when the record goes.
class Database {
 public:
  Database(std::string path, sqlite3* handle) : path_(std::move(path)), handle_(handle) {}
  ~Database() {
    statements_.Clear();
    sqlite3_close_v2(handle_);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() const { return handle_; }
  StatementCache& statements() { return statements_; }
  // Reads the connection could not answer since it was opened.
  void CountFailedRead() { ++failed_reads_; }
  std::uint64_t failed_reads() const { return failed_reads_; }
  // The last statement's failure, kept past the statements after it.
  void NoteFailure(const std::string& text) {
    ++failed_statements_;
    std::lock_guard<std::mutex> lock(failure_mutex_);
    last_failure_ = text;
  }
  std::uint64_t failed_statements() const { return failed_statements_; }
  void Hold() { ++holds_; }
  void Release() { --holds_; }
  // A transaction held all or none that the database rolled back itself.
  bool HeldTransactionLost() const { return holds_ > 0 && sqlite3_get_autocommit(handle_) != 0; }
  std::string last_failure() {
    std::lock_guard<std::mutex> lock(failure_mutex_);
    return last_failure_;
  }
  // Closes the handle and reports SQLite's result; only for the last owner.
  int Close() {
    statements_.Clear();
    int rc = sqlite3_close_v2(handle_);
    handle_ = nullptr;
    return rc;
  }

 private:
  std::string path_;
  sqlite3* handle_;
  StatementCache statements_;
  std::atomic<std::uint64_t> failed_reads_{0};
  std::atomic<std::uint64_t> failed_statements_{0};
  std::atomic<int> holds_{0};
  std::mutex failure_mutex_;
  std::string last_failure_;  // guarded by failure_mutex_
};

// The process's connection. Every statement holds its own reference while
// it runs, so that a close or a re-open (from a row callback, or from
// another thread while a worker logs) only drops the process's reference:
// the connection and its kept statements go when the last run has ended.
std::mutex g_database_mutex;
std::shared_ptr<Database> g_database;  // guarded by g_database_mutex

std::shared_ptr<Database> CurrentDatabase() {
  std::lock_guard<std::mutex> lock(g_database_mutex);
  return g_database;
}

// Puts `next` in the process's place and hands back what was there.
std::shared_ptr<Database> ReplaceDatabase(std::shared_ptr<Database> next) {
  std::lock_guard<std::mutex> lock(g_database_mutex);
  g_database.swap(next);
  return next;
}

std::string ReportSqlError(sqlite3* handle, int rc) {
  // A stop requested by a row callback of a bound statement leaves no error
  // text on the connection; name the result code instead.
  std::string text = sqlite3_errcode(handle) == SQLITE_OK ? sqlite3_errstr(rc) : sqlite3_errmsg(handle);
  wxLogVerbose("SQL error: %s", wxString::FromUTF8(text.c_str()));
  std::fprintf(stderr, "%s: SQL error: %s\n", program_invocation_short_name, text.c_str());
  return text;
}

// Says why a statement failed; one that asked for rows is counted as a
// read the database could not answer.
void ReportFailure(Database& database, int rc, RowCallback callback) {
  database.NoteFailure(ReportSqlError(database.handle(), rc));
  if (callback != nullptr) database.CountFailedRead();
}

// A statement that would run outside a transaction held all or none that
// the database rolled back: refused, and counted as a failed read when it
// asked for rows, so that the caller sees its change was not kept.
bool RefusedOutsideLostHold(Database& database, RowCallback callback) {
  if (!database.HeldTransactionLost()) return false;
  database.NoteFailure("the database took the transaction back: the writes held all or none are not kept");
  if (callback != nullptr) database.CountFailedRead();
  return true;
}

// Steps one prepared statement to its end, handing each row to the callback.
// The columns are read at the first row: a kept statement may be prepared
// anew by its first step (the schema changed since), which frees its old
// column names and may change their number.
int RunStatement(sqlite3_stmt* statement, RowCallback callback, void* context) {
  std::vector<char*> names;
  std::vector<char*> values;
  for (bool first_row = true;; first_row = false) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) return rc;
    if (callback == nullptr) continue;
    const int columns = sqlite3_column_count(statement);
    if (first_row) {
      names.resize(columns);
      values.resize(columns);
      for (int i = 0; i < columns; ++i) names[i] = const_cast<char*>(sqlite3_column_name(statement, i));
    }
    for (int i = 0; i < columns; ++i) {
      values[i] = reinterpret_cast<char*>(const_cast<unsigned char*>(sqlite3_column_text(statement, i)));
    }
    if (callback(context, columns, values.data(), names.data()) != 0) return SQLITE_ABORT;
  }
}

// Each statement of a text takes as many of the values as it has
// parameters; parameters beyond the values stay NULL.
SqlArgs TakenArgs(sqlite3_stmt* statement, const SqlArgs& args) {
  const int parameters = sqlite3_bind_parameter_count(statement);
  return SqlArgs(args.begin(), args.begin() + std::min<size_t>(args.size(), static_cast<size_t>(parameters)));
}

// True when nothing but white space (or nothing) is left of a text.
bool IsBlank(const char* text) {
  if (text == nullptr) return true;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  return *text == '\0';
}

}  // namespace

SqlArg SqlArg::Int(long long value) {
  SqlArg arg(Kind::kInt);
  arg.int_ = value;
  return arg;
}

SqlArg SqlArg::Real(double value) {
  SqlArg arg(Kind::kReal);
  arg.real_ = platform::ParseLeadingReal(platform::FormatReal(value));
  return arg;
}

SqlArg SqlArg::Text(std::string value) {
  SqlArg arg(Kind::kText);
  arg.text_ = std::move(value);
  return arg;
}

SqlArg SqlArg::Blob(std::string bytes) {
  SqlArg arg(Kind::kBlob);
  arg.text_ = std::move(bytes);
  return arg;
}

namespace {

// Counts the rows a statement gives.
int CountRow(void* count, int, char**, char**) {
  ++*static_cast<int*>(count);
  return 0;
}

// The same, without a word on standard error: for the opening's own
// statements, whose failure the caller says in its own words, once it is
// sure of it (a refused read can make a whole file look like no database).
int RunTextQuietly(Database& database, const std::string& sql, RowCallback callback, void* context) {
  if (RefusedOutsideLostHold(database, callback)) return SQLITE_ABORT;
  int rc = sqlite3_exec(database.handle(), sql.c_str(), callback, context, nullptr);
  if (rc != SQLITE_OK) {
    database.NoteFailure(sqlite3_errmsg(database.handle()));
    if (callback != nullptr) database.CountFailedRead();
  }
  return rc;
}

// Runs every statement of the text on the connection.
int RunText(Database& database, const std::string& sql, RowCallback callback, void* context) {
  if (RefusedOutsideLostHold(database, callback)) return SQLITE_ABORT;
  int rc = sqlite3_exec(database.handle(), sql.c_str(), callback, context, nullptr);
  if (rc != SQLITE_OK) ReportFailure(database, rc, callback);
  return rc;
}

// Runs the statements of the text with the values bound, through the
// connection's kept statements.
int RunBound(Database& database, const std::string& sql, const SqlArgs& args, RowCallback callback, void* context) {
  if (RefusedOutsideLostHold(database, callback)) return SQLITE_ABORT;
  StatementCache& cache = database.statements();
  Statement kept = cache.Take(sql);
  if (kept) {
    int rc = BindArgs(kept.get(), TakenArgs(kept.get(), args));
    if (rc == SQLITE_OK) rc = RunStatement(kept.get(), callback, context);
    cache.Keep(sql, std::move(kept));
    if (rc != SQLITE_OK) ReportFailure(database, rc, callback);
    return rc;
  }
  const char* remaining = sql.c_str();
  int rc = SQLITE_OK;
  while (rc == SQLITE_OK && remaining != nullptr && *remaining != '\0') {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    rc = sqlite3_prepare_v2(database.handle(), remaining, -1, &raw, &tail);
    Statement statement(raw);
    const bool whole_text = remaining == sql.c_str() && IsBlank(tail);
    remaining = tail;
    if (rc != SQLITE_OK || !statement) break;  // a syntax error, or only white space was left
    rc = BindArgs(statement.get(), TakenArgs(statement.get(), args));
    if (rc == SQLITE_OK) rc = RunStatement(statement.get(), callback, context);
    if (whole_text) cache.Keep(sql, std::move(statement));
  }
  if (rc != SQLITE_OK) ReportFailure(database, rc, callback);
  return rc;
}

// Opens the file with the SQLite open flags, proves the key and, when
// `require_tables`, that the file holds at least one table. The connection
// becomes the process's only once it has passed.
int Open(const std::string& path, const std::string& key, int flags, bool require_tables) {
  CloseDatabase();
  if (path.empty()) return 1;
  std::string expanded = platform::ExpandPath(path);
  // A longer path would have to be cut, and a cut path names another file.
  if (expanded.size() > kMaxPathBytes) {
    wxLogVerbose("Can't open database: %s", "path longer than 255 bytes");
    return SQLITE_CANTOPEN;
  }
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(expanded.c_str(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    wxLogVerbose("Can't open database: %s", wxString::FromUTF8(handle ? sqlite3_errmsg(handle) : "out of memory"));
    sqlite3_close_v2(handle);
    return rc;
  }
  auto database = std::make_shared<Database>(expanded, handle);
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);

  // The key goes into the statement's text, so only the two shapes that
  // cannot change the statement are accepted.
  std::string key_statement;
  if (!BuildKeyStatement(key, &key_statement)) {
    wxLogVerbose("Invalid sqlite database: %s", "the key is not 64 hexadecimal digits");
    return SQLITE_MISUSE;
  }
  rc = RunTextQuietly(*database, key_statement, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    wxLogVerbose("Invalid sqlite database: %s", wxString::FromUTF8(sqlite3_errmsg(handle)));
    return rc;
  }
  int tables = 0;
  rc = RunTextQuietly(*database, "SELECT name FROM sqlite_master WHERE type='table' LIMIT 1", CountRow, &tables);
  if (rc != SQLITE_OK) {
    wxLogVerbose("Failed to query database: %s with passed key", wxString::FromUTF8(sqlite3_errmsg(handle)));
    return rc;
  }
  if (require_tables && tables == 0) {
    wxLogVerbose("Invalid sqlite database: %s", "no table in it (an empty file)");
    return SQLITE_NOTADB;
  }
  ReplaceDatabase(std::move(database));
  return SQLITE_OK;
}

// The first line of a quick check's row that is a finding, not a heading.
std::string FirstFinding(const std::string& row) {
  size_t start = 0;
  while (start < row.size()) {
    size_t end = row.find('\n', start);
    if (end == std::string::npos) end = row.size();
    const std::string line = row.substr(start, end - start);
    if (!line.empty() && line.rfind("*** ", 0) != 0) return line;
    start = end + 1;
  }
  return row.substr(0, row.find('\n'));
}

// The code of a read the disk refused, when the check's row names one
// ("unable to get the page. error code=266"): no damage was found there, a
// page could not be read. 0 for any other finding.
int ReadErrorOfFinding(const std::string& row) {
  const std::string label = "error code=";
  const size_t at = row.find(label);
  if (at == std::string::npos) return 0;
  const int code = std::atoi(row.c_str() + at + label.size());
  return (code & 0xff) == SQLITE_IOERR ? code : 0;
}

// Whether a code says the file is damaged or no database of ours.
bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A read the disk refused once can make a whole file look damaged: only a
// file that opens so again is taken for damaged.
int OpenTwiceBeforeDamage(const std::string& path, const std::string& key, int flags, bool require_tables) {
  const int rc = Open(path, key, flags, require_tables);
  return IsDamage(rc) ? Open(path, key, flags, require_tables) : rc;
}

}  // namespace

int OpenDatabase(const std::string& path, const std::string& key) {
  return OpenTwiceBeforeDamage(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false);
}

int OpenExistingDatabase(const std::string& path, const std::string& key) {
  return OpenTwiceBeforeDamage(path, key, SQLITE_OPEN_READWRITE, true);
}

int CheckDatabaseWritable() {
  const std::shared_ptr<Database> database = CurrentDatabase();
  if (!database) return 1;
  sqlite3* handle = database->handle();
  // A file the process may not write opens read-only without a word.
  if (sqlite3_db_readonly(handle, "main") == 1) return SQLITE_READONLY;
  int rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  // Writing the header's own value back touches the first page, which needs
  // the journal beside the file: a folder that cannot take it fails here.
  sqlite3_stmt* read = nullptr;
  int version = 0;
  rc = sqlite3_prepare_v2(handle, "PRAGMA user_version", -1, &read, nullptr);
  if (rc == SQLITE_OK && sqlite3_step(read) == SQLITE_ROW) version = sqlite3_column_int(read, 0);
  sqlite3_finalize(read);
  if (rc == SQLITE_OK) {
    const std::string write = "PRAGMA user_version = " + std::to_string(version);
    rc = sqlite3_exec(handle, write.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

namespace {

int CheckIntegrityOnce(std::string* problem) {
  const std::shared_ptr<Database> database = CurrentDatabase();
  if (!database) return 1;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(database->handle(), "PRAGMA quick_check", -1, &raw, nullptr);
  Statement check(raw);
  // A whole database answers one row "ok"; a damaged one rows of findings
  // (a row may hold many, a line each, under a "*** in database ..."
  // heading), or a read error where a page cannot be read at all. The
  // first finding stands for them all: the list can run to a hundred lines.
  std::string first;
  while (rc == SQLITE_OK) {
    const int step = sqlite3_step(check.get());
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) {
      rc = step;
      break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    const std::string row = text != nullptr ? text : "";
    if (row == "ok") continue;
    const int read_error = ReadErrorOfFinding(row);
    rc = read_error != 0 ? read_error : SQLITE_CORRUPT;
    if (first.empty()) first = FirstFinding(row);
  }
  if (IsDatabaseInUse(rc)) {
    first = "the database is in use by another process";
  } else if (rc != SQLITE_OK && first.empty()) {
    first = sqlite3_errmsg(database->handle());
  }
  if (problem != nullptr) *problem = first;
  return rc;
}

}  // namespace

int CheckDatabaseIntegrity(std::string* problem) {
  // A finding once may be a read the disk refused; a finding twice is damage.
  const int rc = CheckIntegrityOnce(problem);
  return IsDamage(rc) ? CheckIntegrityOnce(problem) : rc;
}

bool IsDatabaseInUse(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int CloseDatabase() {
  std::shared_ptr<Database> database = ReplaceDatabase(nullptr);
  if (!database) return 0;
  // Nobody else can take it any more: when no statement runs on it, it
  // closes here and says how; otherwise the last one to end closes it.
  if (database.use_count() == 1) return database->Close();
  return SQLITE_OK;
}

bool IsDatabaseOpen() { return CurrentDatabase() != nullptr; }

std::uint64_t FailedReadCount() {
  const std::shared_ptr<Database> database = CurrentDatabase();
  return database ? database->failed_reads() : 0;
}

std::uint64_t FailedStatementCount() {
  const std::shared_ptr<Database> database = CurrentDatabase();
  return database ? database->failed_statements() : 0;
}

std::string LastFailedStatementError() {
  const std::shared_ptr<Database> database = CurrentDatabase();
  return database ? database->last_failure() : std::string();
}

bool InTransaction() {
  const std::shared_ptr<Database> database = CurrentDatabase();
  return database && sqlite3_get_autocommit(database->handle()) == 0;
}

AllOrNoneHold::AllOrNoneHold() {
  const std::shared_ptr<Database> database = CurrentDatabase();
  if (database) database->Hold();
  connection_ = database;
}

AllOrNoneHold::~AllOrNoneHold() {
  if (connection_) std::static_pointer_cast<Database>(connection_)->Release();
}

std::string LastDatabaseError() {
  const std::shared_ptr<Database> database = CurrentDatabase();
  return database ? sqlite3_errmsg(database->handle()) : std::string();
}

std::string RefusalReason(const std::string& database_said, int system_errno) {
  const std::string said = database_said.empty() ? std::string("no reason given") : database_said;
  if (system_errno == 0) return "the database refused it (" + said + ")";
  return "the disk refused it (" + std::string(std::strerror(system_errno)) + "; the database said: " + said + ")";
}

std::string LastRefusalReason() {
  const std::shared_ptr<Database> database = CurrentDatabase();
  if (!database) return RefusalReason("the database is not open", 0);
  sqlite3* handle = database->handle();
  // A full disk is said as SQLITE_FULL without the write's errno: it was ENOSPC.
  const int system_errno = sqlite3_system_errno(handle) != 0             ? sqlite3_system_errno(handle)
                           : (sqlite3_errcode(handle) & 0xff) == SQLITE_FULL ? ENOSPC
                                                                           : 0;
  return RefusalReason(sqlite3_errmsg(handle), system_errno);
}

int ExecuteSql(const std::string& sql, RowCallback callback, void* context) {
  const std::shared_ptr<Database> database = CurrentDatabase();
  if (!database) return 1;
  return RunText(*database, sql, callback, context);
}

int ExecuteSql(const std::string& sql, const SqlArgs& args, RowCallback callback, void* context) {
  const std::shared_ptr<Database> database = CurrentDatabase();
  if (!database) return 1;
  return RunBound(*database, sql, args, callback, context);
}

int ExecuteSqlWithBlob(const std::string& sql, const std::string& value) { return ExecuteSqlWithBlob(sql, value, {}); }

int ExecuteSqlWithBlob(const std::string& sql, const std::string& value, const SqlArgs& more_args) {
  const std::shared_ptr<Database> database = CurrentDatabase();
  if (!database) return 1;
  if (RefusedOutsideLostHold(*database, nullptr)) return SQLITE_ABORT;
  sqlite3* db = database->handle();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  Statement statement(raw);
  if (rc != SQLITE_OK) {
    std::fprintf(stderr, "%s: prepare failed: %s\n", program_invocation_short_name, sqlite3_errmsg(db));
    std::fflush(stderr);
    return rc;
  }
  rc = sqlite3_bind_blob(statement.get(), 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = BindArgs(statement.get(), more_args, 2);
  if (rc != SQLITE_OK) {
    std::fprintf(stderr, "%s: bind failed: %s\n", program_invocation_short_name, sqlite3_errmsg(db));
    std::fflush(stderr);
    return rc;
  }
  rc = sqlite3_step(statement.get());
  if (rc == SQLITE_DONE) return SQLITE_OK;
  std::fprintf(stderr, "%s: execution failed: %s\n", program_invocation_short_name, sqlite3_errmsg(db));
  std::fflush(stderr);
  return rc;
}

}  // namespace core
