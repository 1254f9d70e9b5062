#include "core/database/open_failure.h"

#include <sqlite3.h>

namespace core {

std::string DatabaseOpenFailureText(const std::string& path, int code) {
  if ((code & 0xff) == SQLITE_READONLY) {
    return "Cannot write DB file " + path + " (" + std::to_string(code) +
           "): the file or its folder is read-only, and the database cannot be used until it can be written; "
           "please make it writable and check its free space";
  }
  return "Failed to open DB file " + path + " (" + std::to_string(code) + "), please reinstall benchmark";
}

}  // namespace core
