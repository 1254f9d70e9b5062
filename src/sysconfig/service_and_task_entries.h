#pragma once
// The service entry (table "sysconfig_services": a service's start type and,
// optionally, starting it) and the scheduled-task entry (table
// "sysconfig_tasks": a task enabled or disabled), over the emulated machine's
// service control manager and task scheduler.

#include <string>

#include "sysconfig/entry.h"

namespace sysconfig {

class SystemConfigItemWindowsService : public SystemConfigEntry {
 public:
  void SetField(const std::string& column, const std::string& value) override;
  int Save() override;
  int Set() override;
  int Restore() override;
  const char* KindName() const override { return "Windows Service Configuration"; }

  // "SERVICE_AUTO_START" <-> 2 and so on; -1 and "" for what the tables lack.
  static int StartTypeNumber(const std::string& name);
  static std::string StartTypeName(int number);
  static int StateNumber(const std::string& name);
  static std::string StateName(int number);

 private:
  int Apply(int start_type, int state, bool stop_when_stopped);

  std::string sysconfig_name_, service_name_, service_full_name_, service_desc_, startup_type_, service_status_,
      orig_startup_type_, orig_service_status_;
};

class SystemConfigItemWindowsTask : public SystemConfigEntry {
 public:
  void SetField(const std::string& column, const std::string& value) override;
  int Save() override;
  int Set() override;
  int Restore() override;
  const char* KindName() const override { return "Windows Task Configuration"; }

  // "TASK_DISABLED" for unknown and disabled, "TASK_ENABLED" for queued,
  // ready and running, "" otherwise.
  static std::string StateName(int state);

 private:
  // Walks the folder's tasks; `on_match` runs for the task named exactly
  // task_name. 1 for a missing or empty folder (or what on_match answers).
  template <typename OnMatch>
  int Walk(OnMatch on_match);
  int Apply(const std::string& state_name);

  std::string sysconfig_name_, folder_path_, task_name_, task_desc_, new_state_, orig_state_;
};

}  // namespace sysconfig
