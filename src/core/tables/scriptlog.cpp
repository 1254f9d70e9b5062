/*
 * Hands a record to the shared row writer, turning any nonzero result into -1.
 */
#include "core/tables/scriptlog.h"

namespace core {

int Scriptlog::Write(const std::string& message, int level, std::time_t when, const std::string& component,
                     const RunIds& run) {
  return WriteLogRow(run, FormatLocalTimestamp(when), level, component, message) == 0 ? 0 : -1;
}

}  // namespace core
