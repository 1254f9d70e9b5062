/*
 * Looks up the benchmark's version in DoWork, keeps it as a wxString and adds it to the response.
 */
#include "harness/actions/action_get_version.h"

#include <wx/log.h>

#include "core/tables/benchmark.h"
#include "platform/text.h"
#include "protocol/request_types.h"

namespace harness {

ActionGetVersion::ActionGetVersion(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kGetVersion;
}

void ActionGetVersion::DoWork() {
  wxLogStatus("%s: Running action", "ActionGetVersion::DoWork");
  version_ = platform::FromUtf8(core::Benchmark::GetValue("version"));
  SetStatus(core::status::kOk);
}

// version_ is filled by DoWork, so a response written before that carries an empty version.
void ActionGetVersion::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetString("version", version_);
}

}  // namespace harness
