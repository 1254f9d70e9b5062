#pragma once
// The error state's two modal count-down dialogs. Each shows a message and
// the seconds left, and ends by itself with kResultContinue one step after
// showing 0. RetryDialog offers Retry (continue) and Cancel; FatalErrorDialog
// a single Ok. The close box cancels. Abort ends a shown dialog from outside
// (the user's stop) with kResultAbort.

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <memory>

namespace controller {

class CountdownDialog : public wxDialog {
 public:
  // `action_format` is "%s\n\n<action> in %d second%s".
  CountdownDialog(wxWindow* parent, const wxString& name, const wxString& title, const wxString& message,
                  int seconds, int step, const wxString& action_format, bool with_cancel);
  ~CountdownDialog() override;

  int ShowModal() override;
  void Abort();
  // The text shown now (message and count-down).
  wxString GetShownText() const;
  int GetRemaining() const { return remaining_; }

 private:
  void UpdateText();
  void EndWith(int result);
  void OnTimer(wxTimerEvent& event);
  void OnContinue(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  wxString message_;
  wxString action_format_;
  int total_;
  int remaining_;
  int step_;
  int wrap_width_ = 500;
  wxStaticText* text_ = nullptr;
  std::unique_ptr<wxTimer> timer_;
};

class RetryDialog : public CountdownDialog {
 public:
  RetryDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds, int step);
};

class FatalErrorDialog : public CountdownDialog {
 public:
  FatalErrorDialog(wxWindow* parent, const wxString& title, const wxString& message, int seconds, int step);
};

}  // namespace controller
