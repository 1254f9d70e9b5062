#pragma once
// The error state's two modal count-down dialogs: the harness's timed
// message dialog with the system's error picture and a bold text. Each ends
// by itself with kResultContinue one step after showing 0. RetryDialog
// offers Retry (continue) and Cancel; FatalErrorDialog a single Ok. The
// close box cancels; Abort (the user's stop) ends a shown dialog with
// kResultAbort.

#include "harness/msg_timer_dialog.h"

namespace controller {

class RetryDialog : public harness::MsgTimerDialog {
 public:
  RetryDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds, int step);
};

class FatalErrorDialog : public harness::MsgTimerDialog {
 public:
  FatalErrorDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds, int step);
};

}  // namespace controller
