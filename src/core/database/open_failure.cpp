/*
 * Chooses the user's message for a database failure by sorting its SQLite code into a few classes.
 * Both text functions test for disk failure and damage through the same helpers, so opening and
 * checking agree on which codes ask for a reinstall. Other codes end in a text that carries the
 * number.
 */
#include "core/database/open_failure.h"

#include <sqlite3.h>

namespace core {
namespace {

// A read refused once is no damage: the same file may read well the next
// time, and a reinstall would throw every stored project away for nothing.
constexpr const char* kDiskNotRead =
    "the disk could not be read; start the benchmark again, and if this stays, check the disk";

// The low byte of an extended code is its primary code: 267 & 0xff is 11, SQLITE_CORRUPT, so
// extended forms match too.
bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsDiskFailure(int code) { return (code & 0xff) == SQLITE_IOERR; }

}  // namespace

std::string DatabaseOpenFailureText(const std::string& path, int code) {
  const std::string named = path + " (" + std::to_string(code) + ")";
  if ((code & 0xff) == SQLITE_READONLY) {
    return "Cannot write DB file " + named +
           ": the file or its folder is read-only, and the database cannot be used until it can be written; "
           "please make it writable and check its free space";
  }
  if (IsDiskFailure(code)) return "Cannot read DB file " + named + ": " + kDiskNotRead;
  if (IsDamage(code)) return "Failed to open DB file " + named + ", please reinstall benchmark";
  // sqlite3_errstr works from the code alone, so no open connection is needed here.
  return "Failed to open DB file " + named + ": " + sqlite3_errstr(code);
}

std::string DatabaseCheckFailureText(const std::string& path, int code, const std::string& problem) {
  if (IsDiskFailure(code)) return "Cannot read DB file " + path + " (" + problem + "): " + kDiskNotRead;
  if (IsDamage(code)) return "DB file " + path + " is damaged (" + problem + "), please reinstall benchmark";
  return "DB file " + path + " could not be checked (" + problem + ", code " + std::to_string(code) + ")";
}

}  // namespace core
