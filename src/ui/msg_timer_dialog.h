#pragma once
// A small modal message box with a picture, a message, one or two buttons
// and a count-down line ("Exiting in 180 seconds") that answers by itself
// when the count-down runs out. The application and the run controller ask
// the user with it before they go on by themselves; the controller's retry
// and fatal-error dialogs are this dialog with a look of their own.
//
// Answers: 5100 (wxID_OK) for the first button, 5101 (wxID_CANCEL) for the
// second and for the close box (and the Escape key), 5115 when Abort ended
// it from outside. Return and the time running out answer the default: the
// first button when the default answer is 4 (wxOK), else the second. Shown,
// it takes the keyboard, and it stays centred as its text changes. The count-down ticks through
// the platform clock, so a test can speed it up. GUI thread only.

#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>

#include "ui/dialog_results.h"

class wxButton;
class wxStaticText;

namespace ui {

class MsgTimerDialog : public wxDialog {
 public:
  static constexpr int kTimerId = 5999;
  static constexpr int kFirstButtonId = 6000;
  static constexpr int kSecondButtonId = 6001;
  static constexpr int kFirstAnswer = kResultContinue;
  static constexpr int kSecondAnswer = kResultCancel;
  static constexpr int kAbortAnswer = kResultAbort;
  static constexpr int kFirstIsDefault = 4;
  static constexpr int kWrapWidth = 500;

  // What sets a dialog built on this one apart beyond its texts.
  struct Look {
    wxString window_name = "MsgTimerDialog";
    wxArtID picture = wxART_WARNING;
    // A bold text in the toolkit's usual family, not the fixed-pitch one.
    bool bold_text = false;
  };

  MsgTimerDialog(wxWindow* parent, const wxString& title, const wxString& message, const wxString& action_text,
                 int seconds, const wxString& first_label, const wxString& second_label, int default_answer,
                 int step_seconds);
  // The same with a look of its own. An empty `second_label` makes a
  // one-button dialog; its close box still answers 5101.
  MsgTimerDialog(wxWindow* parent, const wxString& title, const wxString& message, const wxString& action_text,
                 int seconds, const wxString& first_label, const wxString& second_label, int default_answer,
                 int step_seconds, const Look& look);
  ~MsgTimerDialog() override;

  // Starts the count-down, then the modal loop; 5100, 5101 or 5115.
  int ShowModal() override;
  // Ends the dialog with 5115 (a dialog not shown keeps it as its answer),
  // for an owner whose wait ended elsewhere.
  void Abort();
  // "<message>\n\n<action> in <n> second(s)".
  void UpdateText();

  wxString GetText() const;
  int GetRemainingSeconds() const { return remaining_; }

 private:
  void OnTimer(wxTimerEvent& event);
  // Escape answers as the close box does; Return as the default button,
  // unless a button has the focus and answers for itself.
  void OnCharHook(wxKeyEvent& event);
  void OnContinue(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void StopTimer();
  // Stops the count-down and ends the modal loop with `answer`.
  void EndWith(int answer);
  int DefaultAnswer() const { return default_answer_ == kFirstIsDefault ? kFirstAnswer : kSecondAnswer; }

  wxString message_;
  wxString action_text_;
  int default_answer_;
  int total_;
  int remaining_;
  int step_;
  wxStaticText* text_ = nullptr;
  wxButton* first_ = nullptr;
  wxButton* second_ = nullptr;  // null in a one-button dialog
  // Exists only while the dialog is shown modally.
  std::unique_ptr<wxTimer> timer_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace ui
