#pragma once
// "volumecheck": is there a volume with the request's "label"? Always
// status 0; the finding goes in "volumestatus" (0, or 1025 when no volume
// carries the label, a missing or empty label included).

#include "harness/action.h"
#include "protocol/request_types.h"

namespace harness {

class ActionVolumeCheck : public ActionNormal {
 public:
  static constexpr int kActionId = protocol::request::kVolumeCheck;
  ActionVolumeCheck(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void WriteResponse(protocol::MessageData* response) override;
  void DoWork() override;

 private:
  wxString label_;
  int volume_status_ = 0;
};

}  // namespace harness
