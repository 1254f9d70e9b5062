#pragma once
// WirelessAdapterStatus: is the machine's wireless adapter enabled, connected, with a
// default gateway that answers a ping? Always status 0; the finding goes in
// "wirelssadaptertatus" (0, 1021 no wireless adapter, 1022 disabled or not
// connected, 1023 no usable gateway, 1024 the gateway does not answer), with
// "ipaddress" and "gateway" when every check passed.

#include "harness/action.h"

namespace harness {

class ActionWirelessAdapterStatus : public ActionNormal {
 public:
  ActionWirelessAdapterStatus(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData&) override {}
  void WriteResponse(protocol::MessageData* response) override;
  void DoWork() override;

 private:
  int CheckAdapter();

  int adapter_status_ = 0;
  wxString ip_address_;
  wxString gateway_;
};

}  // namespace harness
