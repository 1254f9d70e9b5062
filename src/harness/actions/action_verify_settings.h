#pragma once
// "verifysettings": the primary screen must still have the size the
// run started with ("originalwidth" × "originalheight"): 0, or 1015
// "Screen resolution mismatch". A width that reads 0 ten times, two seconds
// of the platform clock apart, gives 1029 "Error in obtaining screen
// resolution". "nosysinfo" true skips the check.

#include "harness/action.h"
#include "protocol/request_types.h"

namespace harness {

class ActionVerifySettings : public ActionNormal {
 public:
  static constexpr int kActionId = protocol::request::kVerifySettings;
  static constexpr int kReadings = 10;
  static constexpr int kWaitSeconds = 2;

  ActionVerifySettings(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;

 private:
  int expected_width_ = 0;
  int expected_height_ = 0;
  bool skip_ = false;
};

}  // namespace harness
