/*
 * Answers two requests about the primary screen: one turns its picture into an XML document, the
 * other compares its size with the size named in the request. Both set their status in DoWork; the
 * capture keeps its document in document_ until WriteResponse sends it, while the check needs
 * ReadRequest first for the expected size.
 */
#include "harness/actions/action_screen.h"

#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>

#include "core/texts/error_message_table.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace harness {

ActionScreenCapture::ActionScreenCapture(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id), document_(std::make_unique<core::Xml2Document>()) {
  action_id_ = kActionId;
  wxInitAllImageHandlers();
}

void ActionScreenCapture::DoWork() {
  static const char* const kTag = "ActionScreenCapture::DoWork";
  wxLogStatus("%s: Running action", kTag);
  platform::ScreenPicture picture;
  platform::Status captured = platform::CapturePrimaryScreen(&picture);
  if (!captured.ok()) {
    wxLogError("%s: %s", kTag, platform::FromUtf8(captured.message()));
    SetStatus(1);
    return;
  }
  // wxImage takes the buffer over and frees it with free().
  auto* data = static_cast<unsigned char*>(malloc(picture.rgb.size()));
  if (data == nullptr) {
    SetStatus(1);
    return;
  }
  // wxImage reads three bytes per pixel from this copy, so picture.rgb has to hold width * height
  // * 3 bytes: 6220800 for 1920 x 1080.
  std::copy(picture.rgb.begin(), picture.rgb.end(), data);
  wxImage image(picture.width, picture.height, data);
  document_->FromImage(image, true);
  SetStatus(document_->IsOk() ? 0 : 1);
}

void ActionScreenCapture::WriteResponse(MessageData* response) {
  Action::WriteResponse(response);
  // Added whatever the status, so after a failed capture the receiver has to go by the status.
  response->SetXml("image", *document_);
}

ActionVerifySettings::ActionVerifySettings(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = kActionId;
}

void ActionVerifySettings::ReadRequest(const MessageData& request) {
  request.GetInt("originalwidth", &expected_width_);
  request.GetInt("originalheight", &expected_height_);
  request.GetBool("nosysinfo", &skip_);
}

void ActionVerifySettings::DoWork() {
  wxLogStatus("%s: Running action", "ActionVerifySettings::DoWork");
  if (skip_) {
    wxLogStatus("Skipping Verify...");
    SetStatus(0);
    return;
  }
  int width = 0, height = 0;
  platform::GetPrimaryScreenSize(&width, &height);
  // Only the width tells an unreadable screen. The wait falls between readings, so ten readings
  // take nine waits, 18 seconds, before the failure.
  for (int reading = 1; width == 0; ++reading) {
    if (reading == kReadings) {
      Fail(kResolutionUnreadable);
      return;
    }
    SleepSeconds(kWaitSeconds);
    platform::GetPrimaryScreenSize(&width, &height);
  }
  wxLogStatus("Original screen resolution: %d x %d", expected_width_, expected_height_);
  wxLogStatus("Current screen resolution: %d x %d", width, height);
  if (width == expected_width_ && height == expected_height_) {
    SetStatus(0);
  } else {
    Fail(kResolutionMismatch);
  }
}

// Pairs the status with its text from the error table, which a bare SetStatus would leave out.
void ActionVerifySettings::Fail(int status) {
  SetStatus(status);
  SetErrorMessage(platform::FromUtf8(core::ErrorMessageTable().GetText(status)));
}

}  // namespace harness
