#pragma once
// The modal dialogs the program has open, innermost last, as the toolkit's
// hook around every modal dialog sees them (its own dialogs and the
// desktop's native message boxes alike).
//
// A dialog's modal loop runs inside the handler that showed it, and the
// dialog is often an object on that handler's stack. Closing the program's
// windows while such a loop still runs destroys the dialog under its own
// loop. What ends the program therefore first ends the open dialogs, one at
// a time from the innermost, and acts once the last has returned, back in
// the event loop that was running before the first one opened.
//
// GUI thread only.

#include <wx/event.h>
#include <wx/modalhook.h>

#include <functional>
#include <vector>

class wxDialog;

namespace app {

class ModalDialogs : public wxModalDialogHook {
 public:
  // Work waiting for the dialogs is queued to `owner`, which must outlive
  // this object.
  explicit ModalDialogs(wxEvtHandler* owner);
  ~ModalDialogs() override;
  ModalDialogs(const ModalDialogs&) = delete;
  ModalDialogs& operator=(const ModalDialogs&) = delete;

  bool AnyOpen() const { return !open_.empty(); }

  // Ends every open dialog as ended from outside: a count-down with its
  // abort answer, any other as cancelled. From then on a dialog about to be
  // shown modally gets that answer at once and is never shown: nobody is
  // left to answer it.
  void EndAll();
  // Runs `then` now when no dialog is open; otherwise ends them all
  // (EndAll) and queues `then` for the owner once the last has returned.
  void EndAllThen(std::function<void()> then);

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  void EndInnermost();

  wxEvtHandler* owner_;
  std::vector<wxDialog*> open_;
  // The innermost dialog was told to end; it has not returned yet.
  bool innermost_ending_ = false;
  bool ending_ = false;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace app
