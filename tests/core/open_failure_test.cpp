// What the start says of a database that would not open or whose check
// failed: only a damaged or foreign file asks for a reinstall (which throws
// every stored project away); a read the disk refused is said as one, and
// any other failure names SQLite's reason without that advice.

#include "core/database/open_failure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

TEST(OpenFailureTest, OnlyADamagedFileAsksForAReinstall) {
  const std::string path = "/i/Config/Vantrel25.db";
  struct Case {
    const char* name;
    int code;
    std::string open_text;
    std::string check_text;  // with the check's problem "p"
  } cases[] = {
      {"a read the disk refused", SQLITE_IOERR_READ,
       "Cannot read DB file " + path +
           " (266): the disk could not be read; start the benchmark again, and if "
           "this stays, check the disk",
       "Cannot read DB file " + path +
           " (p): the disk could not be read; start the benchmark again, and if this "
           "stays, check the disk"},
      {"a short read", SQLITE_IOERR_SHORT_READ, "Cannot read DB file " + path + " (522): the disk could not be read",
       "Cannot read DB file " + path + " (p): the disk could not be read"},
      {"damage", SQLITE_CORRUPT, "Failed to open DB file " + path + " (11), please reinstall benchmark",
       "DB file " + path + " is damaged (p), please reinstall benchmark"},
      {"no database", SQLITE_NOTADB, "Failed to open DB file " + path + " (26), please reinstall benchmark",
       "DB file " + path + " is damaged (p), please reinstall benchmark"},
      {"no memory", SQLITE_NOMEM, "Failed to open DB file " + path + " (7): out of memory",
       "DB file " + path + " could not be checked (p, code 7)"},
      {"cannot open", SQLITE_CANTOPEN, "Failed to open DB file " + path + " (14): unable to open database file",
       "DB file " + path + " could not be checked (p, code 14)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string open = core::DatabaseOpenFailureText(path, c.code);
    const std::string check = core::DatabaseCheckFailureText(path, c.code, "p");
    EXPECT_EQ(0u, open.find(c.open_text)) << open;
    EXPECT_EQ(0u, check.find(c.check_text)) << check;
    const bool damage = c.code == SQLITE_CORRUPT || c.code == SQLITE_NOTADB;
    EXPECT_EQ(damage, open.find("reinstall") != std::string::npos) << open;
    EXPECT_EQ(damage, check.find("reinstall") != std::string::npos) << check;
  }
}

}  // namespace
