#pragma once
// Scheduled tasks of the emulated machine, as the task scheduler keeps them:
// folders ("\\Microsoft\\Windows\\Defrag") holding tasks by name, each with a
// scheduler state (0 unknown, 1 disabled, 2 queued, 3 ready, 4 running).
// Stored in "<machine root>/tasks/tasks", seeded by the installation.

#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

enum TaskState { kTaskUnknown = 0, kTaskDisabled = 1, kTaskQueued = 2, kTaskReady = 3, kTaskRunning = 4 };

struct TaskInfo {
  std::string folder;
  std::string name;
  int state = kTaskReady;
};

class ScheduledTasks {
 public:
  ScheduledTasks();  // the machine named by VANTREL_MACHINE
  explicit ScheduledTasks(std::string machine_root);

  // The tasks of one folder (folder paths compare without regard to case),
  // in the order the scheduler lists them; NotFound for a missing folder.
  Status ListFolder(const std::string& folder, std::vector<TaskInfo>* tasks) const;
  Status ListAll(std::vector<TaskInfo>* tasks) const;
  // Enabling a disabled task makes it ready; disabling makes it disabled.
  // NotFound when the folder or the task (matched exactly) is missing.
  Status SetEnabled(const std::string& folder, const std::string& name, bool enabled);

 private:
  std::string path_;
};

}  // namespace platform
