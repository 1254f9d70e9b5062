#pragma once
// The run log's toolkit target: every record logged through the toolkit's
// log functions becomes a row of the table "log", stamped with the log
// context (component and run identifiers). There is no log file; the table
// is the log.
//
// Thread safety: records may come from any thread. A record logged on a
// worker thread is written by that thread when it has this target as its
// thread target, otherwise when the toolkit flushes the buffered records on
// the main thread; either way only the database is touched, never GUI code.
// SetContext belongs to the start of a run, when no worker logs.

#include <wx/log.h>

#include <atomic>
#include <mutex>
#include <string>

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
    int project_id = 0;
    int scenario_id = 0;
    int iteration = 0;
    int retry_count = 0;
  };
  Context CurrentContext() const;

  mutable std::mutex context_mutex_;
  Context context_;
};

}  // namespace core
