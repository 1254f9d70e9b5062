#include "harness/actions/script_failure.h"

#include <sqlite3.h>

#include "core/texts/error_message_table.h"
#include "platform/disk_probe.h"

namespace harness {

std::string ScriptFailureText(const std::string& name, const std::string& file, int status,
                              const std::string& errors) {
  const core::ErrorMessageTable table;
  std::string disk = platform::RunDiskRefusal();
  // The database engine's words for a full disk and for one that failed a
  // read or write, as the logger and the meter's front end pass them on.
  const std::string said =
      platform::DiskRefusalLine(errors, {sqlite3_errstr(SQLITE_FULL), sqlite3_errstr(SQLITE_IOERR)});
  if (!said.empty()) disk += (disk.empty() ? "" : "; ") + std::string("the system said: ") + said;
  const bool known = table.Has(status);
  if (known && disk.empty()) return std::string();
  std::string text = known ? table.GetText(status) + ": the script " + name + " (" + file + ") ended with it"
                           : "The script " + name + " (" + file + ") ended with status " + std::to_string(status) +
                                 ", which names no failure the benchmark knows";
  if (!disk.empty()) text += "; " + disk;
  return text;
}

}  // namespace harness
