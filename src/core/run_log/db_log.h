#pragma once
// The run log's toolkit target: every record logged through the toolkit's
// log functions becomes a row of the table "log", stamped with the log
// context (component and run identifiers). There is no log file; the table
// is the log.
//
// Thread safety: records may come from any thread, and a record is in the
// table before its log call returns, so a power loss right after loses
// nothing. On a worker thread that holds a WorkerThreadLog (every action's
// worker does) the worker writes its own records; without one the toolkit
// buffers them until the main thread's next flush. Either way only the
// database is touched, never GUI code. SetContext belongs to the start of a
// run, when no worker logs.

#include <wx/log.h>

#include <mutex>
#include <string>

#include "core/database/run_ids.h"

namespace core {

class DBLog : public wxLog {
 public:
  static constexpr const char* kDefaultComponent = "Harness";

  DBLog();
  ~DBLog() override = default;
  DBLog(const DBLog&) = delete;
  DBLog& operator=(const DBLog&) = delete;

  // Replaces the context that every later row carries.
  void SetContext(const std::string& component, int project_id, int scenario_id, int iteration, int retry_count);

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

 private:
  struct Context {
    std::string component = kDefaultComponent;
    RunIds run;
  };
  Context CurrentContext() const;

  mutable std::mutex context_mutex_;  // guards context_
  Context context_;
};

// While it lives on a worker thread, the active DBLog is that thread's own
// log target: the toolkit hands a worker's records to the main thread's
// next flush otherwise, and a process that ends before that flush (a reboot,
// a power loss) would lose them. Does nothing when the active target is not
// a DBLog; the DBLog must outlive the scope, as it outlives the workers.
class WorkerThreadLog {
 public:
  WorkerThreadLog();
  ~WorkerThreadLog();
  WorkerThreadLog(const WorkerThreadLog&) = delete;
  WorkerThreadLog& operator=(const WorkerThreadLog&) = delete;

 private:
  bool installed_ = false;
  wxLog* previous_ = nullptr;
};

}  // namespace core
