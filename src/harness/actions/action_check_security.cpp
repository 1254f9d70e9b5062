#include "harness/actions/action_check_security.h"

#include <wx/log.h>

#include <string>
#include <vector>

#include "core/crypto/digests.h"
#include "core/database/read_again.h"
#include "core/tables/scenario.h"
#include "core/texts/message_codes.h"
#include "platform/expand_path.h"
#include "platform/text.h"

namespace harness {
namespace {

struct ListedFile {
  int hash_id = 0;
  std::string algorithm;
  std::string path;
  std::string stored_digest;
};

// The scenario's listed files, read again when the disk refused a read
// once: a refused read would pass for a file with no digest (left
// unchecked) or for one whose digest changed. False when a read failed on
// the second try too.
bool ReadListedFiles(int scenario_id, std::vector<ListedFile>* files) {
  return core::ReadAgainOnce([scenario_id, files] {
    files->clear();
    int id = core::Scenario::GetFirstHashId(scenario_id);
    while (id > 0) {
      files->push_back(
          {id, core::Scenario::GetHashType(id), core::Scenario::GetHashPath(id), core::Scenario::GetHash(id)});
      id = core::Scenario::GetNextHashId(id, scenario_id);
    }
    return id == 0;
  });
}

}  // namespace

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
  std::vector<ListedFile> files;
  if (!ReadListedFiles(scenario_id_, &files)) {
    Fail(core::status::kHashListUnreadable);
    return;
  }
  for (const ListedFile& file : files) {
    if (file.stored_digest.empty()) continue;
    const int id = file.hash_id;
    const std::string path = platform::ExpandPath(file.path);
    std::string computed;
    const platform::Status digested = core::DigestFile(path, file.algorithm, &computed);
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
      wxLogStatus("%s: security check failed newhash is empty for hash_id %d: %s", kTag, id, platform::FromUtf8(path));
      Fail(core::status::kIntegrityCheckFailed);
      return;
    }
    if (computed != file.stored_digest) {
      wxLogStatus("%s: security check failed for hash_id %d: %s", kTag, id, platform::FromUtf8(path));
      Fail(core::status::kIntegrityCheckFailed);
      return;
    }
  }
  SetStatus(core::status::kOk);
}

}  // namespace harness
