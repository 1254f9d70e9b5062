/*
 * Saves, changes and restores the start type and state of a Windows service and the enabled state
 * of a scheduled task. Both kinds keep their settings as names read from a table row and translate
 * them when the system is called. Save records the original in the entry and the database; Set and
 * Restore then run the same Apply, one with the new settings, the other with the saved ones. Save
 * has to come before Set: an original already held is not read again, and without one Restore
 * changes nothing and returns 0.
 */
#include "sysconfig/service_and_task_entries.h"

#include <cstdio>
#include <vector>

#include "platform/scheduled_tasks.h"
#include "platform/services.h"
#include "sysconfig/config_row.h"
#include "sysconfig/tables.h"

namespace sysconfig {
namespace {

// The position is the number Windows uses for the start type, from 0 for boot to 4 for disabled,
// so the order must not change.
const char* const kStartTypes[] = {"SERVICE_BOOT_START", "SERVICE_SYSTEM_START", "SERVICE_AUTO_START",
                                   "SERVICE_DEMAND_START", "SERVICE_DISABLED"};
// Windows numbers service states from 1, so a state's number is its position plus one:
// SERVICE_RUNNING at index 3 is state 4.
const char* const kStates[] = {"SERVICE_STOPPED",          "SERVICE_START_PENDING", "SERVICE_STOP_PENDING",
                               "SERVICE_RUNNING",          "SERVICE_CONTINUE_PENDING",
                               "SERVICE_PAUSE_PENDING",    "SERVICE_PAUSED"};
// Windows' error for a service that is not installed.
constexpr int kServiceDoesNotExist = 1060;

}  // namespace

// Names compare exactly, and an unknown one gives -1. The limit 5 here and in StartTypeName has to
// follow the length of kStartTypes.
int SystemConfigItemWindowsService::StartTypeNumber(const std::string& name) {
  for (int i = 0; i < 5; ++i) {
    if (name == kStartTypes[i]) return i;
  }
  return -1;
}
std::string SystemConfigItemWindowsService::StartTypeName(int number) {
  return number >= 0 && number < 5 ? kStartTypes[number] : "";
}
int SystemConfigItemWindowsService::StateNumber(const std::string& name) {
  for (int i = 0; i < 7; ++i) {
    if (name == kStates[i]) return i + 1;
  }
  return -1;
}
// Inverse of StateNumber: 4 gives "SERVICE_RUNNING", while 0 and 8 lie outside the table and give
// an empty text.
std::string SystemConfigItemWindowsService::StateName(int number) {
  return number >= 1 && number <= 7 ? kStates[number - 1] : "";
}

void SystemConfigItemWindowsService::SetField(const std::string& column, const std::string& value) {
  using Entry = SystemConfigItemWindowsService;
  static const ConfigColumn<Entry> kColumns[] = {
      {"sysconfig_id", &Entry::sysconfig_id_},
      {"sysconfig_name", &Entry::sysconfig_name_},
      {"service_name", &Entry::service_name_},
      {"service_full_name", &Entry::service_full_name_},
      {"service_desc", &Entry::service_desc_},
      {"startup_type", &Entry::startup_type_},
      {"service_status", &Entry::service_status_},
      {"orig_startup_type", &Entry::orig_startup_type_},
      {"orig_service_status", &Entry::orig_service_status_},
  };
  ReadConfigColumn(kColumns, column, value, this);
}

// Returns 0 when saved now or earlier, 2 when the service cannot be queried and 8 when the
// database did not take the original.
int SystemConfigItemWindowsService::Save() {
  if (!orig_startup_type_.empty()) {
    std::printf("Service %s already saved: %s %s\n", service_name_.c_str(), orig_startup_type_.c_str(),
                orig_service_status_.c_str());
    return 0;
  }
  platform::ServiceInfo info;
  platform::Status s = platform::Services().Query(service_name_, &info);
  if (!s.ok()) {
    // Every failure other than a missing service is printed as 5, whatever its cause.
    std::printf("OpenService failed : %lu\n", static_cast<unsigned long>(s.IsNotFound() ? kServiceDoesNotExist : 5));
    return 2;
  }
  orig_startup_type_ = StartTypeName(info.start_type);
  orig_service_status_ = StateName(info.state);
  if (Sysconfig::SaveServiceOriginal(sysconfig_id_, service_name_, orig_startup_type_, orig_service_status_) != 0) {
    // Not saved: a save asked again must not find it held.
    orig_startup_type_.clear();
    orig_service_status_.clear();
    return 8;
  }
  return 0;
}

// The state is read before the start type changes, and that earlier reading decides whether a
// start or stop is needed. The start type goes first because Windows does not start a disabled
// service. Returns 2 when the query fails and 3 when the start type cannot be changed.
int SystemConfigItemWindowsService::Apply(int start_type, int state, bool stop_when_stopped) {
  platform::Services services;
  platform::ServiceInfo info;
  platform::Status s = services.Query(service_name_, &info);
  if (!s.ok()) {
    std::printf("OpenService failed : %lu\n", static_cast<unsigned long>(s.IsNotFound() ? kServiceDoesNotExist : 5));
    return 2;
  }
  if (!services.ChangeStartType(service_name_, start_type).ok()) {
    std::printf("Change Service Config failed\n");
    return 3;
  }
  // Acts only on a difference: a service already running is not started again. A wanted state
  // other than running or stopped, such as paused, changes the start type alone.
  if (state == platform::kServiceRunning && info.state != platform::kServiceRunning) {
    services.Start(service_name_);  // a start that fails leaves the state as it was
  } else if (stop_when_stopped && state == platform::kServiceStopped && info.state == platform::kServiceRunning) {
    services.Stop(service_name_);
  }
  return 0;
}

int SystemConfigItemWindowsService::Set() {
  // Stopping is not part of a change: a running service keeps running.
  return Apply(StartTypeNumber(startup_type_), StateNumber(service_status_), false);
}

int SystemConfigItemWindowsService::Restore() {
  // Both parts are needed, as Apply sets the start type and the state together; if either is
  // missing, nothing is touched.
  if (orig_startup_type_.empty() || orig_service_status_.empty()) {
    std::printf("Service %s was never saved; nothing to restore\n", service_name_.c_str());
    return 0;
  }
  // A service the change started is stopped again: the machine goes back to
  // the state it was found in.
  return Apply(StartTypeNumber(orig_startup_type_), StateNumber(orig_service_status_), true);
}

// Reduces the scheduler's states to the two that SetEnabled can bring back. A state outside both
// tests gives an empty text.
std::string SystemConfigItemWindowsTask::StateName(int state) {
  if (state == platform::kTaskUnknown || state == platform::kTaskDisabled) return "TASK_DISABLED";
  if (state >= platform::kTaskQueued && state <= platform::kTaskRunning) return "TASK_ENABLED";
  return "";
}

void SystemConfigItemWindowsTask::SetField(const std::string& column, const std::string& value) {
  using Entry = SystemConfigItemWindowsTask;
  static const ConfigColumn<Entry> kColumns[] = {
      {"sysconfig_id", &Entry::sysconfig_id_},
      {"sysconfig_name", &Entry::sysconfig_name_},
      {"folder_path", &Entry::folder_path_},
      {"task_name", &Entry::task_name_},
      {"task_desc", &Entry::task_desc_},
      {"new_state", &Entry::new_state_},
      {"orig_state", &Entry::orig_state_},
  };
  ReadConfigColumn(kColumns, column, value, this);
}

// Runs on_match for the tasks in the folder whose name equals task_name_ exactly. A folder that
// cannot be listed or is empty gives 1, and a non-zero result from on_match ends the walk and is
// passed on. When no name matches, the result is 0.
template <typename OnMatch>
int SystemConfigItemWindowsTask::Walk(OnMatch on_match) {
  std::vector<platform::TaskInfo> tasks;
  platform::Status s = platform::ScheduledTasks().ListFolder(folder_path_, &tasks);
  if (!s.ok()) {
    std::printf("Cannot get Root Folder pointer: %x", 0x80070002u);
    return 1;
  }
  if (tasks.empty()) {
    std::printf("\nNo Tasks are currently running");
    return 1;
  }
  std::printf("\nNumber of Tasks : %d", static_cast<int>(tasks.size()));
  for (const platform::TaskInfo& task : tasks) {
    std::printf("\nTask Name: %s", task.name.c_str());
    if (task.name == task_name_) {
      const int rc = on_match(task);
      if (rc != 0) return rc;
    }
  }
  return 0;
}

int SystemConfigItemWindowsTask::Save() {
  if (!orig_state_.empty()) {
    std::printf("Task %s already saved: %s\n", task_name_.c_str(), orig_state_.c_str());
    return 0;
  }
  // The lambda runs inside Walk, so a failed store ends the walk and its 1 becomes the result of
  // Save.
  return Walk([&](const platform::TaskInfo& task) {
    orig_state_ = StateName(task.state);
    if (Sysconfig::SaveTaskOriginal(sysconfig_id_, task_name_, orig_state_) != 0) {
      std::printf("\nCannot update task state in db");
      orig_state_.clear();  // not saved: a save asked again must not find it held
      return 1;
    }
    return 0;
  });
}

// Any name other than "TASK_DISABLED" enables the task. A refused change is printed, yet the
// callback returns 0 and the walk goes on.
int SystemConfigItemWindowsTask::Apply(const std::string& state_name) {
  return Walk([&](const platform::TaskInfo& task) {
    platform::Status s =
        platform::ScheduledTasks().SetEnabled(folder_path_, task_name_, state_name != "TASK_DISABLED");
    if (!s.ok()) {
      std::printf("\n\tCannot get the registered task state: %x", 0x80004005u);
    } else {
      // This state comes from the listing made before SetEnabled, so it shows what the task was,
      // not what it is now.
      std::printf("\n\tState: %d", task.state);
    }
    return 0;
  });
}

int SystemConfigItemWindowsTask::Set() { return Apply(new_state_); }

int SystemConfigItemWindowsTask::Restore() {
  if (orig_state_.empty()) {
    std::printf("Task %s was never saved; nothing to restore\n", task_name_.c_str());
    return 0;
  }
  return Apply(orig_state_);
}

}  // namespace sysconfig
