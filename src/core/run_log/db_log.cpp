#include "core/run_log/db_log.h"

#include <wx/thread.h>

#include "core/tables/scriptlog.h"
#include "platform/text.h"

namespace core {
namespace {

// Set while this thread writes a record: a failing insert reports its SQL
// error through the log, which must not come back here and fail again.
thread_local bool t_writing = false;

}  // namespace

DBLog::DBLog() = default;

void DBLog::SetContext(const std::string& component, int project_id, int scenario_id, int iteration, int retry_count) {
  std::lock_guard<std::mutex> lock(context_mutex_);
  context_ = Context{component, RunIds{project_id, scenario_id, iteration, retry_count}};
}

DBLog::Context DBLog::CurrentContext() const {
  std::lock_guard<std::mutex> lock(context_mutex_);
  return context_;
}

void DBLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) {
  if (t_writing) return;
  t_writing = true;
  Context context = CurrentContext();
  // Whole seconds: the column has no fraction.
  std::time_t when = static_cast<std::time_t>(info.timestampMS / 1000);
  Scriptlog::Write(platform::ToUtf8(message), static_cast<int>(level), when, context.component, context.run);
  t_writing = false;
}

WorkerThreadLog::WorkerThreadLog() {
  if (wxThread::IsMain()) return;
  // On a worker without a target of its own this is the program's target.
  DBLog* log = dynamic_cast<DBLog*>(wxLog::GetActiveTarget());
  if (log == nullptr) return;
  previous_ = wxLog::SetThreadActiveTarget(log);
  installed_ = true;
}

WorkerThreadLog::~WorkerThreadLog() {
  if (installed_) wxLog::SetThreadActiveTarget(previous_);
}

}  // namespace core
