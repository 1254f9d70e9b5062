/*
 * Answers queries about the emulated machine's services and changes their start type and state,
 * all in a record file. Queries read the file afresh, and changes run as callbacks inside
 * ModifyRecords, which find the record, check that the step is allowed and then edit it. Starting
 * or stopping here rewrites a state field; no process is launched or ended.
 */
#include "platform/services.h"

#include "platform/files.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "platform/record_file.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr const char* kHeader = "vantrel-services 1";
// Records: {"service", name, display name, description, start type, state}.

bool IsService(const Record& r) { return r.size() >= 6 && r[0] == "service"; }

// Reads up to r[5] without checking, so the record must have passed IsService first.
ServiceInfo ToInfo(const Record& r) {
  ServiceInfo info;
  info.name = r[1];
  info.display_name = r[2];
  info.description = r[3];
  info.start_type = ParseLeadingInt(r[4]);
  info.state = ParseLeadingInt(r[5]);
  return info;
}

// Returns the first match, as a pointer into the caller's vector; it is good only while that
// vector is not resized.
Record* Find(std::vector<Record>* records, const std::string& name) {
  for (Record& r : *records) {
    if (IsService(r) && EqualsIgnoringAsciiCase(r[1], name)) return &r;
  }
  return nullptr;
}

Status Missing(const std::string& name) { return Status::NotFound("the machine has no service " + name); }

}  // namespace

Services::Services() : path_(MachinePath("services/services")) {}
Services::Services(std::string machine_root) : path_(JoinPath(machine_root, "services/services")) {}

Status Services::List(std::vector<ServiceInfo>* services) const {
  std::vector<Record> records;
  Status s = ReadRecords(path_, kHeader, &records);
  if (!s.ok()) return s;
  services->clear();
  for (const Record& r : records) {
    if (IsService(r)) services->push_back(ToInfo(r));
  }
  return Status::Ok();
}

Status Services::Query(const std::string& name, ServiceInfo* info) const {
  std::vector<Record> records;
  Status s = ReadRecords(path_, kHeader, &records);
  if (!s.ok()) return s;
  Record* r = Find(&records, name);
  // `info` is written only on success, so it keeps its old contents when the service is missing.
  if (r == nullptr) return Missing(name);
  *info = ToInfo(*r);
  return Status::Ok();
}

Status Services::ChangeStartType(const std::string& name, int start_type) {
  // Rejected before the file is opened: -1 and 0 to 4 go on, while 5 or -2 stop here.
  if (start_type != -1 && (start_type < kServiceBootStart || start_type > kServiceDisabled)) {
    return Status::InvalidArgument("no service start type " + std::to_string(start_type));
  }
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    Record* r = Find(records, name);
    if (r == nullptr) return Missing(name);
    // With -1 the lookup above still runs, so an unknown name gives NotFound even when nothing is
    // to change.
    if (start_type != -1 && ParseLeadingInt((*r)[4]) != start_type) {
      (*r)[4] = FormatInt(start_type);
      *changed = true;
    }
    return Status::Ok();
  });
}

Status Services::Start(const std::string& name) {
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    Record* r = Find(records, name);
    if (r == nullptr) return Missing(name);
    // Tested before the state, so a service that is both disabled and running reports Permission.
    if (ParseLeadingInt((*r)[4]) == kServiceDisabled) return Status::Permission("service " + name + " is disabled");
    // Only state 4 counts as running; a stopped (1), paused (7) or pending service goes straight
    // to 4.
    if (ParseLeadingInt((*r)[5]) == kServiceRunning) return Status::InvalidArgument("service " + name + " already runs");
    (*r)[5] = FormatInt(kServiceRunning);
    *changed = true;
    return Status::Ok();
  });
}

Status Services::Stop(const std::string& name) {
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    Record* r = Find(records, name);
    if (r == nullptr) return Missing(name);
    // Only state 4 can be stopped, so a paused service is refused too. The start type plays no
    // part: a service disabled while running can still be stopped.
    if (ParseLeadingInt((*r)[5]) != kServiceRunning) return Status::InvalidArgument("service " + name + " is not running");
    (*r)[5] = FormatInt(kServiceStopped);
    *changed = true;
    return Status::Ok();
  });
}

}  // namespace platform
