#pragma once
// 4130 "volumecheck": is there a volume with the request's "label"? Always
// status 0; the finding goes in "volumestatus" (0, or 1025 when no volume
// carries the label, a missing or empty label included).

#include "core/texts/message_codes.h"
#include "harness/action.h"

namespace harness {

class ActionVolumeCheck : public ActionNormal {
 public:
  static constexpr int kActionId = core::request::kVolumeCheck;
  ActionVolumeCheck(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const MessageData& request) override;
  void WriteResponse(MessageData* response) override;
  void DoWork() override;

 private:
  wxString label_;
  int volume_status_ = 0;
};

}  // namespace harness
