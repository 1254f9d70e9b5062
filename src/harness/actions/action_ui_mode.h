#pragma once
// "setuimode": when the newest project's "EnableDarkMode" item is
// enabled, switches Windows, the PDF reader and the office suite of the
// emulated machine to their dark themes (never back to light), then appends
// a "DarkMode" section with the theme state read back to the run project's
// stored system description. Always status 0.

#include "harness/action.h"
#include "protocol/request_types.h"

namespace harness {

class ActionSetUIMode : public ActionNormal {
 public:
  static constexpr int kActionId = protocol::request::kSetUiMode;
  ActionSetUIMode(wxEvtHandler* handler, int completion_id);
  void DoWork() override;

 private:
  void RecordThemeState();
};

}  // namespace harness
