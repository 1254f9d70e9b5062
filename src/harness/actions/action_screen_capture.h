#pragma once
// "screencapture": the whole primary screen as a "bitmap" XML
// document, sent as "image"; status 1 (no text) when no valid document came
// of it. The run controller stores it with a failed step.

#include <memory>

#include "core/xml/xml2_document.h"
#include "harness/action.h"
#include "protocol/request_types.h"

namespace harness {

class ActionScreenCapture : public ActionNormal {
 public:
  static constexpr int kActionId = protocol::request::kScreenCapture;
  ActionScreenCapture(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
  // Adds "image".
  void WriteResponse(protocol::MessageData* response) override;

 private:
  std::unique_ptr<core::Xml2Document> document_;
};

}  // namespace harness
