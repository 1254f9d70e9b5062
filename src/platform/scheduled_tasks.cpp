/*
 * Lists and switches scheduled tasks held in a record file. Nothing is cached: each call reads the
 * file again, and SetEnabled edits the records inside a callback given to ModifyRecords. Records
 * too short for their kind are passed over. A folder exists only through its own "folder" record,
 * so a task record naming a folder does not create it.
 */
#include "platform/scheduled_tasks.h"

#include "platform/files.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "platform/record_file.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr const char* kHeader = "vantrel-tasks 1";
// Records: {"folder", path} and {"task", folder path, name, state}.

bool SameFolder(const std::string& a, const std::string& b) { return EqualsIgnoringAsciiCase(a, b); }

// Lets callers tell a folder without tasks, which is a valid empty result, from one that is
// missing.
bool HasFolder(const std::vector<Record>& records, const std::string& folder) {
  for (const Record& r : records) {
    if (r.size() >= 2 && r[0] == "folder" && SameFolder(r[1], folder)) return true;
  }
  return false;
}

}  // namespace

ScheduledTasks::ScheduledTasks() : path_(MachinePath("tasks/tasks")) {}
ScheduledTasks::ScheduledTasks(std::string machine_root) : path_(JoinPath(machine_root, "tasks/tasks")) {}

Status ScheduledTasks::ListAll(std::vector<TaskInfo>* tasks) const {
  std::vector<Record> records;
  Status s = ReadRecords(path_, kHeader, &records);
  if (!s.ok()) return s;
  tasks->clear();
  for (const Record& r : records) {
    if (r.size() >= 4 && r[0] == "task") tasks->push_back(TaskInfo{r[1], r[2], ParseLeadingInt(r[3])});
  }
  return Status::Ok();
}

Status ScheduledTasks::ListFolder(const std::string& folder, std::vector<TaskInfo>* tasks) const {
  std::vector<Record> records;
  Status s = ReadRecords(path_, kHeader, &records);
  if (!s.ok()) return s;
  // Checked before the list is cleared, so a missing folder leaves the caller's `tasks` untouched.
  if (!HasFolder(records, folder)) return Status::NotFound("no task folder " + folder);
  tasks->clear();
  for (const Record& r : records) {
    if (r.size() >= 4 && r[0] == "task" && SameFolder(r[1], folder)) {
      tasks->push_back(TaskInfo{r[1], r[2], ParseLeadingInt(r[3])});
    }
  }
  return Status::Ok();
}

Status ScheduledTasks::SetEnabled(const std::string& folder, const std::string& name, bool enabled) {
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    if (!HasFolder(*records, folder)) return Status::NotFound("no task folder " + folder);
    for (Record& r : *records) {
      if (r.size() >= 4 && r[0] == "task" && SameFolder(r[1], folder) && r[2] == name) {
        const int state = ParseLeadingInt(r[3]);
        // Enabling lifts only states 0 and 1 to 3, so a queued (2) or running (4) task keeps its
        // state. Disabling gives 1 from any state, running included.
        const int wanted = enabled ? (state == kTaskDisabled || state == kTaskUnknown ? kTaskReady : state)
                                   : kTaskDisabled;
        // `changed` is set only for a real difference; asking for the state a task already has
        // succeeds without reporting an edit.
        if (wanted != state) {
          r[3] = FormatInt(wanted);
          *changed = true;
        }
        return Status::Ok();
      }
    }
    return Status::NotFound("no task " + name + " in " + folder);
  });
}

}  // namespace platform
