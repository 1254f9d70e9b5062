#include "core/database/all_or_none.h"

#include <cstdint>

#include "core/database/database.h"

namespace core {

std::string DatabaseReason(const char* when_silent) {
  std::string said = LastDatabaseError();
  // Taken back since (a savepoint rolled back): the failed statement's own.
  if (said.empty() || said == "not an error") said = LastFailedStatementError();
  return said.empty() || said == "not an error" ? std::string(when_silent) : said;
}

bool WriteAllOrNone(const std::function<bool()>& writes, std::string* reason, const char* when_silent) {
  const std::uint64_t failed_reads = FailedReadCount();
  if (ExecuteSql("SAVEPOINT all_or_none") == 0) {
    bool written = false;
    {
      const AllOrNoneHold hold;
      written = writes() && FailedReadCount() == failed_reads;
    }
    if (written && ExecuteSql("RELEASE all_or_none") == 0) return true;
  }
  if (reason != nullptr) *reason = DatabaseReason(when_silent);
  // A refused commit or a full disk may have rolled the whole transaction
  // back already, and the savepoint with it: there is nothing left to take
  // back then (and asking for it would only say so on standard error).
  if (InTransaction() && ExecuteSql("ROLLBACK TO all_or_none") == 0) ExecuteSql("RELEASE all_or_none");
  return false;
}

}  // namespace core
