/*
 * Builds two error dialogs purely by choosing constructor arguments for MsgTimerDialog, which does
 * the counting and closing. Both take their look from one helper and differ in caption, buttons
 * and window name.
 */
#include "ui/countdown_dialogs.h"

namespace ui {
namespace {

MsgTimerDialog::Look ErrorLook(const wxString& window_name) {
  MsgTimerDialog::Look look;
  look.window_name = window_name;
  look.picture = wxART_ERROR;
  look.bold_text = true;
  return look;
}

}  // namespace

RetryDialog::RetryDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds, int step)
    : MsgTimerDialog(parent, title, message, "Automatic retry", seconds, "Retry", "Cancel", kFirstIsDefault, step,
                     ErrorLook("RetryDialog")) {}

// The empty second label stands for the absent cancel button, leaving Ok alone.
FatalErrorDialog::FatalErrorDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds,
                                   int step)
    : MsgTimerDialog(parent, title, message, "Rebooting", seconds, "Ok", wxEmptyString, kFirstIsDefault, step,
                     ErrorLook("FatalErrorDialog")) {}

}  // namespace ui
