/*
 * Keeps each setting in a record file of its own below the machine root. Each function builds its
 * path first and gives NotFound when there is no root. The readers then take a missing file for
 * the default (0 or an empty list), while the writers hand ModifyRecords a callback that edits the
 * record list in memory and sets *changed.
 */
#include "platform/machine_settings.h"

#include "platform/files.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "platform/record_file.h"

namespace platform {
namespace {

constexpr const char* kScreenSaverHeader = "vantrel-screensaver 1";
constexpr const char* kIdleHeader = "vantrel-idle-tasks 1";

std::string RootedPath(const char* relative) { return MachinePath(relative); }

// Has to run before ReadRecords: the readers turn a NotFound from there into success, so a missing
// root would otherwise pass for a setting never made.
Status NeedRoot(const std::string& path) {
  return path.empty() ? Status::NotFound("no machine root (VANTREL_MACHINE)") : Status::Ok();
}

}  // namespace

Status GetScreenSaverTimeout(int* seconds) {
  const std::string path = RootedPath("display/screensaver");
  Status s = NeedRoot(path);
  if (!s.ok()) return s;
  std::vector<Record> records;
  s = ReadRecords(path, kScreenSaverHeader, &records);
  *seconds = 0;
  if (s.IsNotFound()) return Status::Ok();
  if (!s.ok()) return s;
  // Records too short or of another kind are skipped, and the last "timeout" wins. A value without
  // leading digits reads as 0.
  for (const Record& r : records) {
    if (r.size() >= 2 && r[0] == "timeout") *seconds = ParseLeadingInt(r[1]);
  }
  return Status::Ok();
}

Status SetScreenSaverTimeout(int seconds) {
  if (seconds < 0 || seconds > kMaxScreenSaverTimeout) {
    return Status::InvalidArgument("screen-saver time-out out of range: " + FormatInt(seconds));
  }
  const std::string path = RootedPath("display/screensaver");
  Status s = NeedRoot(path);
  if (!s.ok()) return s;
  return ModifyRecords(path, kScreenSaverHeader, true, [&](std::vector<Record>* records, bool* changed) {
    *records = {Record{"timeout", FormatInt(seconds)}};
    *changed = true;
    return Status::Ok();
  });
}

Status ListPendingIdleTasks(std::vector<std::string>* tasks) {
  const std::string path = RootedPath("idle/pending");
  Status s = NeedRoot(path);
  if (!s.ok()) return s;
  std::vector<Record> records;
  tasks->clear();
  s = ReadRecords(path, kIdleHeader, &records);
  if (s.IsNotFound()) return Status::Ok();
  if (!s.ok()) return s;
  for (const Record& r : records) {
    if (r.size() >= 2 && r[0] == "task") tasks->push_back(r[1]);
  }
  return Status::Ok();
}

Status RunPendingIdleTasks(int* run_count) {
  const std::string path = RootedPath("idle/pending");
  Status s = NeedRoot(path);
  if (!s.ok()) return s;
  *run_count = 0;
  // Running a task here means taking its record off the list. The count is taken before the clear,
  // and an empty list is reported as unchanged.
  return ModifyRecords(path, kIdleHeader, true, [&](std::vector<Record>* records, bool* changed) {
    *run_count = static_cast<int>(records->size());
    *changed = !records->empty();
    records->clear();
    return Status::Ok();
  });
}

}  // namespace platform
