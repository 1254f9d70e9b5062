#pragma once
// "systeminfo": gathers the system description (the system information
// tool's report and the gathered sections, or an empty "MsInfo" document
// when "nosysinfo" is true) and answers it as "doc". Status 0 with a valid
// document, 2019 without one, 2012 when halted while the tool ran.
//
// The tool is waited for with the event loop running, so the status dots go
// on and a halt can arrive meanwhile: it ends the tool this action started
// (never another process of that name). The completion is posted only when
// DoWork has returned, so the action is never deleted while it works.

#include <memory>

#include "core/xml/xml2_document.h"
#include "harness/action.h"
#include "protocol/request_types.h"

namespace sys {
class SysDesController;
}

namespace harness {

class ActionGetSystemDescription : public ActionNormal {
 public:
  static constexpr int kActionId = protocol::request::kGetSystemDescription;
  ActionGetSystemDescription(wxEvtHandler* handler, int completion_id);
  ~ActionGetSystemDescription() override;

  // "nosysinfo", false when absent.
  void ReadRequest(const protocol::MessageData& request) override;
  // Adds "doc": the document as formatted text, empty when not valid.
  void WriteResponse(protocol::MessageData* response) override;
  void Halt() override;
  void DoWork() override;

 private:
  bool no_system_information_ = false;
  core::Xml2Document document_;
  bool valid_ = false;  // a gathered document that parsed and validated
  // Only while DoWork gathers.
  std::unique_ptr<sys::SysDesController> gathering_;
};

}  // namespace harness
