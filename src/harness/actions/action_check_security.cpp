#include "harness/actions/action_check_security.h"

#include <wx/log.h>

#include "core/crypto/digests.h"
#include "core/tables/scenario.h"
#include "core/texts/message_codes.h"
#include "platform/expand_path.h"
#include "platform/text.h"

namespace harness {

ActionCheckSecurity::ActionCheckSecurity(wxEvtHandler* handler, int completion_id)
    : WorkloadFileAction(handler, completion_id, kActionId) {}

void ActionCheckSecurity::DoWork() {
  static const char* const kTag = "ActionCheckSecurity::DoWork";
  BeginWork(kTag);
  SendStatusMessage(wxString::Format("%s...", Translated("Integrity check")));
  wxLogStatus("%s: Performing security check on %s scenario", kTag, platform::FromUtf8(scenario_name_));
  if (!IsScenarioKnown()) {
    wxLogError("%s: security check failed: no scenario %d", kTag, scenario_id_);
    Fail(core::status::kIntegrityCheckFailed);
    return;
  }
  int id = core::Scenario::GetFirstHashId(scenario_id_);
  if (id < 0) {
    Fail(core::status::kHashListUnreadable);
    return;
  }
  while (id > 0) {
    const std::string algorithm = core::Scenario::GetHashType(id);
    const std::string path = platform::ExpandPath(core::Scenario::GetHashPath(id));
    const std::string stored = core::Scenario::GetHash(id);
    if (!stored.empty()) {
      std::string computed;
      const platform::Status digested = core::DigestFile(path, algorithm, &computed);
      if (digested.code() == platform::Status::Code::kIOError) {
        // Refused at its second try too: the file may well be whole, and
        // the run's failure says the disk failed, not that a file changed.
        wxLogError("%s: security check failed: the disk could not read hash_id %d: %s (%s)", kTag, id,
                   platform::FromUtf8(path), platform::FromUtf8(digested.message()));
        Fail(core::status::kIntegrityCheckFailed,
             wxString::Format("The integrity check could not be made: the disk could not read %s (%s)",
                              platform::FromUtf8(path), platform::FromUtf8(digested.message())));
        return;
      }
      if (computed.empty()) {
        wxLogStatus("%s: security check failed newhash is empty for hash_id %d: %s", kTag, id,
                    platform::FromUtf8(path));
        Fail(core::status::kIntegrityCheckFailed);
        return;
      }
      if (computed != stored) {
        wxLogStatus("%s: security check failed for hash_id %d: %s", kTag, id, platform::FromUtf8(path));
        Fail(core::status::kIntegrityCheckFailed);
        return;
      }
    }
    id = core::Scenario::GetNextHashId(id, scenario_id_);
  }
  // A failed query half way through the walk has not checked every file.
  if (id == 0) {
    SetStatus(core::status::kOk);
  } else {
    Fail(core::status::kHashListUnreadable);
  }
}

}  // namespace harness
