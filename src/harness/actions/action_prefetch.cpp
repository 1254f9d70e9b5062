/*
 * Empties the Windows prefetch folder, and saves, restores or deletes copies of it under APPDATA.
 * ActionCleanPrefetchFolder::DeleteAll cleans in a fixed order: stop and disable the service, zero
 * two registry values, delete, copy a snapshot back, then undo the service and registry changes.
 * The save and remove actions derive from it to reuse the paths set in its constructor, the group
 * name, CopyTree and wxFileList. Saving and restoring are CopyTree calls in opposite directions,
 * so both must agree on the layout below snapshot_root_.
 */
#include "harness/actions/action_prefetch.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/text.h"
#include "protocol/request_types.h"

namespace harness {
namespace {

constexpr const char* kDeleteTag = "ActionCleanPrefetchFolder::DeleteAll";
constexpr const char* kPrefetchParameters =
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters";

wxString EnvOrEmpty(const char* name) { return platform::FromUtf8(platform::env::Lookup(name).value_or("")); }

// The Windows folder; false when "windir" is not set.
bool WindowsFolder(wxString* windir) {
  std::optional<std::string> value = platform::env::Lookup("windir");
  if (!value) return false;
  *windir = platform::FromUtf8(*value);
  return true;
}

// Logged with the tag and printed without it.
template <typename... Args>
void Report(const char* tag, const char* format, Args... args) {
  // Formats once and then passes the result as an argument to both outputs, so a percent sign in a
  // service name is not read as a format directive.
  wxString text = wxString::Format(format, args...);
  wxLogStatus("%s: %s", tag, text);
  std::printf("%s\n", static_cast<const char*>(text.utf8_str()));
}

// A missing value, or one that is not a DWORD, reads as 0. The cast through int32_t keeps the 32
// bits: 0xFFFFFFFF reads as -1, and WriteDword turns -1 back into 0xFFFFFFFF.
long ReadDword(platform::Registry& registry, const char* name) {
  platform::RegValue value;
  if (!registry.GetValue(kPrefetchParameters, name, &value).ok() || value.type != platform::RegType::kDword) return 0;
  return static_cast<long>(static_cast<int32_t>(value.number));
}

void WriteDword(platform::Registry& registry, const char* name, long value) {
  registry.SetValue(kPrefetchParameters, name, platform::RegValue::Dword(static_cast<uint32_t>(value)));
}

// Reads a prefetcher value, sets it to 0 and answers what it held, with the
// waits between the steps.
long TurnOff(platform::Registry& registry, const char* name, const char* original_message, const char* zero_message) {
  // Read before the write below, because the caller needs the old value to put back: a 3 is
  // returned as 3 while the registry then holds 0. Both message formats must take a string and
  // then a long.
  const long original = ReadDword(registry, name);
  wxLogStatus(original_message, kDeleteTag, original);
  Action::SleepSeconds(2);
  WriteDword(registry, name, 0);
  wxLogStatus(zero_message, kDeleteTag, ReadDword(registry, name));
  Action::SleepSeconds(2);
  return original;
}

}  // namespace

// Only collects the path; deleting waits until the traversal is over, so the folder does not
// change while it is being walked.
wxDirTraverseResult ActionCleanPrefetchFolder::wxFileList::OnFile(const wxString& name) {
  files_.Add(name);
  return wxDIR_CONTINUE;
}

wxDirTraverseResult ActionCleanPrefetchFolder::wxFileList::OnDir(const wxString& name) {
  folders_.Add(name);
  return wxDIR_CONTINUE;
}

void ActionCleanPrefetchFolder::wxFileList::DeleteAll() {
  static const char* const kTag = "ActionCleanPrefetchFolder::wxFileList::DeleteAll";
  for (const wxString& file : files_) {
    wxLogStatus("%s: deleting current file %s", kTag, file);
    wxRemoveFile(file);
  }
  // Traverse reports a folder before what lies in it, and wxRmdir removes only empty folders, so
  // the list is walked backwards: for A, A/B the order is A/B, then A. Testing i before
  // decrementing lets the unsigned index end at 0 and skips an empty list.
  for (size_t i = folders_.size(); i-- > 0;) {
    wxLogStatus("%s: deleting current directory %s", kTag, folders_[i]);
    wxRmdir(folders_[i]);
  }
}

ActionCleanPrefetchFolder::ActionCleanPrefetchFolder(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kCleanPrefetchFolder;
  const wxString appdata = EnvOrEmpty("APPDATA");
  maker_folder_ = appdata + "/Zelko";
  snapshot_root_ = appdata + "/Zelko/Prefetch/";
}

void ActionCleanPrefetchFolder::ReadRequest(const protocol::MessageData& request) {
  request.GetBool("restore", &restore_);
  request.GetString("group", &group_);
}

void ActionCleanPrefetchFolder::DoWork() {
  wxLogStatus("%s: Running action", "ActionCleanPrefetchFolder::DoWork");
  SetStatus(DeleteAll() ? 0 : 1);
}

bool ActionCleanPrefetchFolder::DeleteAll() {
  SendStatusMessage("Configure Prefetch");
  wxString windir;
  // Leaves before any service, registry value or file is touched; DoWork turns this into status 1.
  if (!WindowsFolder(&windir)) return false;
  const wxString prefetch = windir + "/Prefetch";

  wxLogStatus("%s: query sysmain service", kDeleteTag);
  // The answer steers the whole method: with STOPPED in the output, the service and registry steps
  // are skipped both here and at the end. Any other output counts as not stopped.
  const bool was_stopped = ExecuteCmd({"cmd", "/c", "sc", "query", "SysMain"}).Contains("STOPPED");
  if (was_stopped) {
    wxLogStatus("%s: sysmain service is stopped", kDeleteTag);
  } else {
    wxLogStatus("%s: stop SysMain service \"net stop SysMain\"", kDeleteTag);
  }
  SleepSeconds(5);
  platform::Registry registry;
  platform::Registry::OpenDefault(&registry);
  // Filled only when the service was not stopped, and written back under the same condition, so
  // these zeros never reach the registry.
  long prefetcher = 0, superfetch = 0;
  if (!was_stopped) {
    wxLogStatus("%s: stop superfetch service", kDeleteTag);
    wxLogStatus("%s: stop superfetch service \"net stop superfetch\"", kDeleteTag);
    // Both service names are tried and the results ignored, so a name that cannot be queried is
    // only logged and the sequence goes on.
    StopServiceFunc("superfetch");
    StopServiceFunc("sysmain");
    SleepSeconds(5);
    wxLogStatus("%s: disable sysmain service", kDeleteTag);
    ExecuteCmd({"cmd", "/c", "sc", "config", "SysMain", "start=", "disabled"});
    wxLogStatus("%s: disable superfetch 'sc config Superfetch start= disabled'", kDeleteTag);
    SleepSeconds(5);
    prefetcher = TurnOff(registry, "EnablePrefetcher", "%s: EnablePrefetcher original value: %ld",
                         "%s: EnablePrefetcher should be set to 0 - modified value: %ld");
    superfetch = TurnOff(registry, "EnableSuperfetch", "%s: EnableSuperfetch original value: %ld",
                         "%s: EnableSuperfetch shoud be set to 0 - modified value: %ld");
  }

  wxLogStatus("%s: check if c:\\windows\\prefetch folder exists", kDeleteTag);
  if (wxDirExists(prefetch)) {
    wxLogStatus("%s: windows prefetch folder exists delete it now", kDeleteTag);
    wxFileList list;
    wxDir dir(prefetch);
    if (dir.IsOpened()) dir.Traverse(list, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    list.DeleteAll();
    wxLogStatus("%s: prefetch folder deletion is completed", kDeleteTag);
  }

  wxLogStatus("%s: check if restore is true and prefetch snapshot folder exists for %s", kDeleteTag, group_);
  if (restore_ && wxDirExists(snapshot_root_ + group_)) {
    wxLogStatus("%s: restoring prefetch snapshot folder for %s", kDeleteTag, group_);
    // CopyTree appends the last folder name of the source, so the destination is the Windows
    // folder itself and the files land in its Prefetch folder.
    CopyTree(snapshot_root_ + group_ + "/Prefetch", windir);
    wxLogStatus("%s: restoring prefetch snapshot folder for %s is completed", kDeleteTag, group_);
  } else if (restore_) {
    wxLogStatus("%s: directory doesnot exists %s, cannot restore snapshot", kDeleteTag, snapshot_root_ + group_);
  } else {
    wxLogStatus("%s: no restore this could be conditioning run - restore is set to false (%s)", kDeleteTag, group_);
  }

  if (!was_stopped) {
    wxLogStatus("%s: enable sysmain service to auto", kDeleteTag);
    ExecuteCmd({"cmd", "/c", "sc", "config", "SysMain", "start=", "auto"});
    wxLogStatus("%s: set sysmain service \"superfetch\" to auto \"sc config Superfetch start= auto\"", kDeleteTag);
    SleepSeconds(5);
    wxLogStatus("%s: start superfetch service", kDeleteTag);
    wxLogStatus("%s: start sysmain service \"superfetch restart service\" \"net start superfetch\"", kDeleteTag);
    StartServiceFunc("superfetch");
    StartServiceFunc("sysmain");
    SleepSeconds(5);
    // Puts back what TurnOff returned; the log line after it reads the registry again, so it shows
    // the stored value and not the intended one.
    WriteDword(registry, "EnablePrefetcher", prefetcher);
    wxLogStatus("%s: EnablePrefetcher set back to original - %ld", kDeleteTag, ReadDword(registry, "EnablePrefetcher"));
    SleepSeconds(5);
    WriteDword(registry, "EnableSuperfetch", superfetch);
    wxLogStatus("%s: EnableSuperfetch set back to original - %ld", kDeleteTag, ReadDword(registry, "EnableSuperfetch"));
    SleepSeconds(5);
  }
  return true;
}

int ActionCleanPrefetchFolder::StopServiceFunc(const wxString& name) {
  static const char* const kTag = "ActionCleanPrefetchFolder::StopServiceFunc";
  platform::Services services;
  platform::ServiceInfo info;
  if (!services.Query(platform::ToUtf8(name), &info).ok()) {
    Report(kTag, "OpenService failed");
    return 1;
  }
  if (info.state == platform::kServiceRunning) {
    Report(kTag, "%s is running", name);
    services.Stop(platform::ToUtf8(name));  // the emulated service stops at once: no stop-pending wait
  }
  return 0;
}

int ActionCleanPrefetchFolder::StartServiceFunc(const wxString& name) {
  static const char* const kTag = "ActionCleanPrefetchFolder::StartServiceFunc";
  platform::Services services;
  platform::ServiceInfo info;
  if (!services.Query(platform::ToUtf8(name), &info).ok()) {
    Report(kTag, "OpenService() failed, error: %d.", 1060);
    return 1;
  }
  Report(kTag, "OpenService() looks OK.");
  platform::Status s = services.Start(platform::ToUtf8(name));
  if (!s.ok()) {
    Report(kTag, "StartService() failed, error: %d.", s.code() == platform::Status::Code::kPermission ? 1058 : 1056);
    return 1;
  }
  Report(kTag, "StartService(), service start pending.");
  Report(kTag, "StartService(), service no longer start pending.");
  Report(kTag, "CloseServiceHandle() looks OK.");
  // A successful Start is not taken as proof; the state is queried again and decides the return
  // value.
  services.Query(platform::ToUtf8(name), &info);
  if (info.state == platform::kServiceRunning) {
    Report(kTag, "StartService(), %s service successfully started.", name);
    return 0;
  }
  Report(kTag, "Service %s not started.", name);
  Report(kTag, "Current State: %d", info.state);
  return 1;
}

bool ActionCleanPrefetchFolder::CopyTree(const wxString& source, const wxString& destination_folder) {
  if (wxDirExists(source)) {
    // Passing an empty file name makes wxFileName treat the whole source as folders, so Last() is
    // its final part: copying C:/Windows/Prefetch into D:/snap/g1 gives D:/snap/g1/Prefetch/.
    const wxString target = destination_folder + "/" + wxFileName(source, wxEmptyString).GetDirs().Last() + "/";
    if (!wxFileName::Mkdir(target, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) return false;
    wxDir dir(source);
    if (!dir.IsOpened()) return false;
    wxString entry;
    for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry)) {
      // The first failure ends the copy and is passed up through every level; what was copied
      // until then stays.
      if (!CopyTree(source + "/" + entry, target)) return false;
    }
    return true;
  }
  // Anything that is not an existing folder is copied as a file, so a missing source ends here
  // with false. An existing file of the same name is overwritten.
  return wxCopyFile(source, destination_folder + "/" + wxFileName(source).GetFullName(), true);
}

ActionSavePrefetchFolder::ActionSavePrefetchFolder(wxEvtHandler* handler, int completion_id)
    : ActionCleanPrefetchFolder(handler, completion_id) {
  action_id_ = protocol::request::kSavePrefetchFolder;
}

void ActionSavePrefetchFolder::ReadRequest(const protocol::MessageData& request) {
  ActionCleanPrefetchFolder::ReadRequest(request);
  request.GetBool("saveprefetch", &save_);
}

void ActionSavePrefetchFolder::DoWork() {
  wxLogStatus("%s: Running action", "ActionSavePrefetchFolder::DoWork");
  if (!save_) {
    SetStatus(0);
    return;
  }
  wxString windir;
  if (!WindowsFolder(&windir)) {
    SetStatus(1);
    return;
  }
  wxFileName::Mkdir(snapshot_root_ + group_, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  SetStatus(CopyTree(windir + "/Prefetch", snapshot_root_ + group_) ? 0 : 1);
}

ActionRemoveSnapshot::ActionRemoveSnapshot(wxEvtHandler* handler, int completion_id)
    : ActionCleanPrefetchFolder(handler, completion_id) {
  action_id_ = protocol::request::kRemoveSnapshot;
}

void ActionRemoveSnapshot::DoWork() {
  wxLogStatus("%s: Running action", "ActionRemoveSnapshot::DoWork");
  SetStatus(0);
  // The status is already 0: with no snapshot root there is nothing to delete.
  if (!wxDirExists(snapshot_root_)) return;
  wxFileList list;
  wxDir dir(maker_folder_);
  if (dir.IsOpened()) dir.Traverse(list, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
  list.DeleteAll();
  wxRmdir(snapshot_root_);
  // Traverse does not report the folder it starts from, so maker_folder_ is not in the list and is
  // removed here, last, once it is empty.
  wxRmdir(maker_folder_);
}

}  // namespace harness
