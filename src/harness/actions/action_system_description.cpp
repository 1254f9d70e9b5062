/*
 * Gathers a system description through SysDesController, parses it into document_ and returns its
 * text in the response. The controller waits by calling WaitDeliveringEvents, which keeps the
 * event loop turning, so Halt can run while DoWork is still on the stack. The two share
 * gathering_, which is set only during the gathering, and the halted state that DoWork checks
 * afterwards.
 */
#include "harness/actions/action_system_description.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/translation/language.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "system/description/sys_des_controller.h"

namespace harness {
namespace {

// Waits `seconds` of system time while the event loop delivers what comes:
// timers and the channel's records, a halt among them.
void WaitDeliveringEvents(int seconds) {
  // The wait is converted to platform clock time once, then measured on the steady clock, so
  // setting the wall clock meanwhile does not stretch or shorten it.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(platform::ScaledMilliseconds(seconds * 1000));
  for (;;) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (wxTheApp != nullptr) wxTheApp->ProcessPendingEvents();
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    // Waits at most 10 ms at a time: with 25 ms left the slice is 10 ms, with 4 ms left it is 4
    // ms.
    const auto slice = std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(10));
    if (loop != nullptr) {
      // The cast drops fractions, so a remainder of 0.4 ms would become a timeout of 0 and the
      // loop would spin; adding 1 makes it 1 ms.
      loop->DispatchTimeout(static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(slice).count()) + 1);
    } else {
      std::this_thread::sleep_for(slice);
    }
  }
}

}  // namespace

ActionGetSystemDescription::ActionGetSystemDescription(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = kActionId;
  CreateStatusTimer();
  SetDotsBaseText(platform::FromUtf8(core::Language::Translate(
      "Collecting system information", core::Language::kEnglish, core::Language::GetLanguage())));
  StartStatusDots(2000);
}

ActionGetSystemDescription::~ActionGetSystemDescription() = default;

void ActionGetSystemDescription::ReadRequest(const protocol::MessageData& request) {
  bool skip = false;
  // Both parts are needed: the field must have been read and must be true.
  no_system_information_ = request.GetBool("nosysinfo", &skip) && skip;
}

void ActionGetSystemDescription::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetString("doc", valid_ ? platform::FromUtf8(document_.ToString(false)) : wxString());
}

void ActionGetSystemDescription::DoWork() {
  static const char* const kTag = "ActionGetSystemDescription::DoWork";
  wxLogStatus("%s: Running action", kTag);
  SetInputBlocked(true);
  gathering_ = std::make_unique<sys::SysDesController>();
  gathering_->SetSleeper(WaitDeliveringEvents);
  // A halt can arrive during the query, so the result is parsed only if the action is still
  // running afterwards; valid_ otherwise stays false.
  if (gathering_->QuerySysDesc(!no_system_information_) && !IsHalted()) {
    document_.SetEncoding("UTF-8");
    valid_ = document_.Parse(gathering_->GetXml(), true);
    if (!valid_) {
      wxLogStatus("%s: System description returned invalid results", "ActionGetSystemDescription::GetSysDesc");
    }
  }
  // Dropped as soon as gathering ends, so a later Halt finds no controller and does not try to
  // stop a tool.
  gathering_.reset();
  // A halt has set its status already (2012, or the failure that caused it).
  if (IsHalted()) {
    // Fills in the cancelled status only where none was set, so an earlier failure code survives.
    if (GetStatus() == kStatusNotSet) SetStatus(kStatusCancelled);
  } else if (valid_) {
    SetStatus(core::status::kOk);
  } else {
    Fail(core::status::kNoSystemDescription);
  }
}

void ActionGetSystemDescription::Halt() {
  ActionNormal::Halt();
  int pid = 0;
  // Called on the controller DoWork is still using; the object is left alive here, and DoWork
  // releases it once its query returns.
  if (gathering_ && !gathering_->StopTool(&pid)) {
    wxLogWarning("%s: Failed to stop msinfo32.exe [%d]", "ActionGetSystemDescription::Halt", pid);
  }
}

}  // namespace harness
