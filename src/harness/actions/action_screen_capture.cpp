/*
 * Captures the primary screen and sends it as an XML document. DoWork copies the pixels into a
 * wxImage and converts that into document_, which WriteResponse then attaches to the answer, so
 * DoWork has to run first.
 */
#include "harness/actions/action_screen_capture.h"

#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>

#include "platform/screen.h"
#include "platform/text.h"
#include "ui/resources.h"

namespace harness {

ActionScreenCapture::ActionScreenCapture(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id), document_(std::make_unique<core::Xml2Document>()) {
  action_id_ = kActionId;
  ui::Resources::RegisterImageHandlers();
}

void ActionScreenCapture::DoWork() {
  static const char* const kTag = "ActionScreenCapture::DoWork";
  wxLogStatus("%s: Running action", kTag);
  platform::ScreenPicture picture;
  platform::Status captured = platform::CapturePrimaryScreen(&picture);
  if (!captured.ok()) {
    wxLogError("%s: %s", kTag, platform::FromUtf8(captured.message()));
    SetStatus(core::status::kFailed);
    return;
  }
  // wxImage takes the buffer over and frees it with free().
  auto* data = static_cast<unsigned char*>(malloc(picture.rgb.size()));
  // Nothing has been converted yet, so document_ stays as the constructor made it.
  if (data == nullptr) {
    SetStatus(core::status::kFailed);
    return;
  }
  std::copy(picture.rgb.begin(), picture.rgb.end(), data);
  wxImage image(picture.width, picture.height, data);
  document_->FromImage(image, true);
  // The conversion's result is read from the document itself: a capture that worked still fails
  // the request when the document is not valid.
  SetStatus(document_->IsOk() ? core::status::kOk : core::status::kFailed);
}

void ActionScreenCapture::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetXml("image", *document_);
}

}  // namespace harness
