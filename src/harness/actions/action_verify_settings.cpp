/*
 * Compares the primary screen's current size with the size sent in the request, and retries while
 * the screen cannot be read. ReadRequest supplies the expected size and the skip flag, so it must
 * come before DoWork.
 */
#include "harness/actions/action_verify_settings.h"

#include <wx/log.h>

#include "platform/screen.h"

namespace harness {

ActionVerifySettings::ActionVerifySettings(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = kActionId;
}

void ActionVerifySettings::ReadRequest(const protocol::MessageData& request) {
  request.GetInt("originalwidth", &expected_width_);
  request.GetInt("originalheight", &expected_height_);
  request.GetBool("nosysinfo", &skip_);
}

void ActionVerifySettings::DoWork() {
  wxLogStatus("%s: Running action", "ActionVerifySettings::DoWork");
  if (skip_) {
    wxLogStatus("Skipping Verify...");
    SetStatus(core::status::kOk);
    return;
  }
  int width = 0, height = 0;
  platform::GetPrimaryScreenSize(&width, &height);
  // The first reading was taken above, so ten readings have nine waits between them, 18 seconds in
  // all. Only a zero width triggers a retry; a zero height goes on to the comparison and counts as
  // a mismatch unless 0 was expected.
  for (int reading = 1; width == 0; ++reading) {
    if (reading == kReadings) {
      Fail(core::status::kResolutionUnreadable);
      return;
    }
    SleepSeconds(kWaitSeconds);
    platform::GetPrimaryScreenSize(&width, &height);
  }
  wxLogStatus("Original screen resolution: %d x %d", expected_width_, expected_height_);
  wxLogStatus("Current screen resolution: %d x %d", width, height);
  if (width == expected_width_ && height == expected_height_) {
    SetStatus(core::status::kOk);
  } else {
    Fail(core::status::kResolutionMismatch);
  }
}

}  // namespace harness
