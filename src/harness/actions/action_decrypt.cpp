#include "harness/actions/action_decrypt.h"

#include <unistd.h>
#include <wx/log.h>

#include "core/tables/scenario.h"
#include "core/texts/message_codes.h"
#include "harness/actions/protected_files.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/text.h"

namespace harness {

ActionDecrypt::ActionDecrypt(wxEvtHandler* handler, int completion_id)
    : WorkloadFileAction(handler, completion_id, kActionId) {}

void ActionDecrypt::DoWork() {
  static const char* const kTag = "ActionDecrypt::DoWork";
  BeginWork(kTag);
  RestoreProtectedFiles();
  if (!IsScenarioKnown()) {
    wxLogError("%s: cannot decrypt: no scenario %d", kTag, scenario_id_);
    Fail(core::status::kDecryptFailed);
    return;
  }
  int id = core::Scenario::GetFirstEncryptId(scenario_id_);
  if (id < 0) {
    Fail(core::status::kEncryptListUnreadable);
    return;
  }
  core::FileCipherSecrets secrets;
  if (id > 0 && !core::FileCipherSecrets::Load(&secrets).ok()) {
    wxLogError("%s: the installation's file secrets cannot be read", kTag);
    FailAndRestore();
    return;
  }
  while (id > 0) {
    const int status = DecryptRow(id, secrets);
    if (status != core::status::kOk) {
      FailAndRestore(status);
      return;
    }
    id = core::Scenario::GetNextEncryptId(id, scenario_id_);
  }
  if (id < 0) {
    // The walk broke off: files of the scenario may still be protected.
    FailAndRestore();
    return;
  }
  SetStatus(core::status::kOk);
}

int ActionDecrypt::DecryptRow(int id, const core::FileCipherSecrets& secrets) {
  const std::string path = platform::ExpandPath(core::Scenario::GetEncryptPath(id));
  const std::string protected_path = ProtectedPathFor(path);
  wxLogStatus("decrypt the following file %s", platform::FromUtf8(path));
  // The row is marked before the file is touched, so whatever a kill leaves
  // behind from here on is put back by RestoreProtectedFiles.
  if (core::Scenario::SetEncryptFileStatus(id, 1) != 0) {
    wxLogError("%s: the database did not take the mark of %s; the file is left protected", "ActionDecrypt::DoWork",
               platform::FromUtf8(path));
    return core::status::kHarnessStateNotSaved;
  }
  // An existing ".enc" file is what an earlier, interrupted decrypt moved
  // aside: it is the protected form, and the file at the path is not. One
  // that cannot be seen is not taken for missing: moving the path onto it
  // could put plaintext in place of the only protected form.
  platform::PathKind aside = platform::PathKind::kMissing;
  if (!platform::StatPath(protected_path, &aside).ok()) {
    wxLogStatus("%s: cannot look at %s", "ActionDecrypt::DoWork", platform::FromUtf8(protected_path));
    return core::status::kDecryptFailed;
  }
  if (aside != platform::PathKind::kRegularFile && !MoveFile(path, protected_path)) {
    wxLogStatus("%s: cannot move %s aside", "ActionDecrypt::DoWork", platform::FromUtf8(path));
    return core::status::kDecryptFailed;
  }
  if (!core::DecryptFile(protected_path, path, secrets)) {
    wxLogStatus("enable to decrypt %s", platform::FromUtf8(path));
    ::unlink(path.c_str());
    return core::status::kDecryptFailed;
  }
  return core::status::kOk;
}

void ActionDecrypt::FailAndRestore(int status) {
  RestoreProtectedFiles();
  Fail(status);
}

}  // namespace harness
