#pragma once
// The process's one connection to the encrypted benchmark database.
//
// There is no connection object to pass around: OpenDatabase opens it, every
// accessor runs its statements through ExecuteSql, CloseDatabase closes it.
// SQLite runs in serialized mode, so calls may come from any thread, and a
// close or re-open may come while statements run.
// Return values are SQLite result codes (0 success); nothing throws.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core {

// Row callback of ExecuteSql: context, column count, column values (UTF-8;
// null for SQL NULL), column names. A non-zero return stops the statement,
// which then reports SQLITE_ABORT (4).
using RowCallback = int (*)(void* context, int column_count, char** values, char** names);

// A value bound to one "?N" parameter of a statement.
class SqlArg {
 public:
  static SqlArg Null() { return SqlArg(Kind::kNull); }
  static SqlArg Int(long long value);
  // Rounded to six decimals, as "%f" would write it.
  static SqlArg Real(double value);
  static SqlArg Text(std::string value);
  static SqlArg Blob(std::string bytes);

  enum class Kind { kNull, kInt, kReal, kText, kBlob };
  Kind kind() const { return kind_; }
  long long int_value() const { return int_; }
  double real_value() const { return real_; }
  const std::string& text_value() const { return text_; }

 private:
  explicit SqlArg(Kind kind) : kind_(kind) {}
  Kind kind_;
  long long int_ = 0;
  double real_ = 0.0;
  std::string text_;
};
using SqlArgs = std::vector<SqlArg>;

// Opens the database file (path after ExpandPath) with a raw key of 64
// hexadecimal digits, or an empty key for an unencrypted file. Closes any
// connection that was open first. 0 when the key works; 1 for an empty path;
// otherwise the SQLite code of the failing step, with no connection left open.
int OpenDatabase(const std::string& path, const std::string& key);

// Opens a database that must already be there, as the program's start-up
// does: like OpenDatabase, but a missing file is never created, and a file
// that holds no table is refused like a foreign file, with SQLITE_NOTADB (26):
// an empty (0-byte) file would open as a new, empty database under any key.
int OpenExistingDatabase(const std::string& path, const std::string& key);

// Proves that the open database takes a write: the file and the folder its
// journal goes into must be writable. Nothing is changed. 0 when it does;
// 1 with no connection; else the SQLite code (SQLITE_READONLY, SQLITE_CANTOPEN,
// SQLITE_FULL, ...).
int CheckDatabaseWritable();

// Checks that the open database is whole: every page in use is read (and
// with it the cipher's check of each page) and the tables' and indexes'
// structure is walked, as SQLite's quick check does. Nothing is written.
// 0 when whole; 1 with no connection; else SQLITE_CORRUPT (11) or the code
// of the read that failed, with the first problem SQLite names, one line,
// in `problem` when given. A database another process holds locked is not
// judged: SQLITE_BUSY (see IsDatabaseInUse), "in use" in `problem`.
int CheckDatabaseIntegrity(std::string* problem = nullptr);

// True for the codes of a database another connection holds locked
// (SQLITE_BUSY, SQLITE_LOCKED and their extended codes): it is in use, not
// damaged.
bool IsDatabaseInUse(int code);

// Closes the connection; 0 when none was open. A statement running on it
// (in a row callback that closes, or on another thread) runs to its end on
// it, and the connection closes when the last such statement has ended.
int CloseDatabase();

bool IsDatabaseOpen();

// Runs every statement of the text. 1 when no connection is open.
int ExecuteSql(const std::string& sql, RowCallback callback = nullptr, void* context = nullptr);

// Runs the statements of the text with `args` bound to their parameters ?1,
// ?2, ... so that no value ever becomes part of the SQL text itself.
int ExecuteSql(const std::string& sql, const SqlArgs& args, RowCallback callback = nullptr, void* context = nullptr);

// Runs one statement with the text bound to ?1 as a blob of its UTF-8 bytes.
// 0 when it ran to completion; 1 when no connection is open.
int ExecuteSqlWithBlob(const std::string& sql, const std::string& value);

// Further parameters after the blob, bound to ?2, ?3, ...
int ExecuteSqlWithBlob(const std::string& sql, const std::string& value, const SqlArgs& more_args);

// How many reads (statements run with a row callback) the open connection
// could not answer since it was opened; 0 with none open. A caller that
// builds something from many reads compares it before and after, so that
// no failed read slips in as an empty value. Reads of other threads count
// too: a connection that fails one then is no source to trust either.
std::uint64_t FailedReadCount();

// How many statements of any kind (reads and writes) failed on the open
// connection since it was opened; 0 with none open.
std::uint64_t FailedStatementCount();

// The connection's last error text (empty when none is open).
std::string LastDatabaseError();

// Why a write was refused, in words for a person: the operating system's
// own reason when a call on the disk failed (`system_errno`, as SQLite's
// sqlite3_system_errno gives it: "the disk refused it (No space left on
// device; the database said: database or disk is full)"), else the
// database's (`database_said`) alone.
std::string RefusalReason(const std::string& database_said, int system_errno);

// RefusalReason for the open connection's last failure.
std::string LastRefusalReason();

// Why the last statement that failed on the open connection failed (empty
// when none did or none is open): still there after the statements that
// took its change back have cleared LastDatabaseError.
std::string LastFailedStatementError();

// Whether the open connection holds a transaction (a savepoint or a
// BEGIN): false once a refused write (a full journal) rolled it back.
bool InTransaction();

// Held while a caller's writes must be kept all or none (WriteAllOrNone):
// when the database rolls the transaction back on its own meanwhile (a
// read or a commit the disk refused), every later statement of the
// connection is refused until the hold ends, for outside the transaction
// each would be kept on its own, half of a change the caller was told was
// taken back.
class AllOrNoneHold {
 public:
  AllOrNoneHold();
  ~AllOrNoneHold();
  AllOrNoneHold(const AllOrNoneHold&) = delete;
  AllOrNoneHold& operator=(const AllOrNoneHold&) = delete;

 private:
  // The connection held, kept until the hold ends: a connection opened
  // meanwhile is not the one released.
  std::shared_ptr<void> connection_;
};

}  // namespace core
