#pragma once
// The two requests about the primary screen.
//
// 4111 "screencapture": the whole screen as a "bitmap" XML document, sent
// as "image"; status 1 (no text) when no valid document came of it.
//
// 4124 "verifysettings": the screen must still have the size the run
// started with ("originalwidth" × "originalheight"): 0, or 1015 "Screen
// resolution mismatch". A width that reads 0 ten times, two seconds apart,
// gives 1029 "Error in obtaining screen resolution". "nosysinfo" true
// skips the check.

#include <memory>

#include "core/xml/xml2_document.h"
#include "harness/action.h"

namespace harness {

class ActionScreenCapture : public ActionNormal {
 public:
  static constexpr int kActionId = 4111;
  ActionScreenCapture(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
  // Adds "image".
  void WriteResponse(MessageData* response) override;

 private:
  std::unique_ptr<core::Xml2Document> document_;
};

class ActionVerifySettings : public ActionNormal {
 public:
  static constexpr int kActionId = 4124;
  static constexpr int kResolutionMismatch = 1015;
  static constexpr int kResolutionUnreadable = 1029;
  static constexpr int kReadings = 10;
  static constexpr int kWaitSeconds = 2;

  ActionVerifySettings(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const MessageData& request) override;
  void DoWork() override;

 private:
  void Fail(int status);

  int expected_width_ = 0;
  int expected_height_ = 0;
  bool skip_ = false;
};

}  // namespace harness
