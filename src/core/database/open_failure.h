#pragma once
// What the start tells the user when the database file would not open, or
// its check found it not whole. Only a file that is truly damaged (or no
// database of the benchmark's) asks for a reinstall, which throws away
// every stored project: a disk that could not be read or written once, or a
// file the process may not use, is said as what it is.

#include <string>

namespace core {

// The text for OpenExistingDatabase's failure `code` on the file at `path`.
// A file that cannot be written (SQLITE_READONLY and its extended codes: a
// read-only or immutable file or folder, where a change a stopped program
// left half made cannot be taken back, so the file cannot even be read)
// says so; so does a read the disk refused (SQLITE_IOERR and its extended
// codes): "Cannot read DB file <path> (<code>): the disk could not be read;
// ...". A damaged or foreign file (SQLITE_CORRUPT, SQLITE_NOTADB) keeps
// "Failed to open DB file <path> (<code>), please reinstall benchmark";
// any other code is "Failed to open DB file <path> (<code>): <SQLite's
// text for it>", with no advice to reinstall.
std::string DatabaseOpenFailureText(const std::string& path, int code);

// The text for CheckDatabaseIntegrity's failure `code` with its `problem`:
// a read the disk refused is "Cannot read DB file <path> (<problem>): the
// disk could not be read; ..."; a finding of the check (SQLITE_CORRUPT,
// SQLITE_NOTADB) is "DB file <path> is damaged (<problem>), please
// reinstall benchmark"; any other code says that the file could not be
// checked, with no advice to reinstall.
std::string DatabaseCheckFailureText(const std::string& path, int code, const std::string& problem);

}  // namespace core
