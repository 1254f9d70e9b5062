#pragma once
// The run controller's error state's two modal count-down dialogs: the timed
// message dialog with the system's error picture and a bold text. Each ends
// by itself with kResultContinue one step after showing 0. RetryDialog
// offers Retry (continue) and Cancel; FatalErrorDialog a single Ok. The
// close box cancels; Abort (the user's stop) ends a shown dialog with
// kResultAbort.

#include "ui/msg_timer_dialog.h"

namespace ui {

class RetryDialog : public MsgTimerDialog {
 public:
  RetryDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds, int step);
};

class FatalErrorDialog : public MsgTimerDialog {
 public:
  FatalErrorDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds, int step);
};

}  // namespace ui
