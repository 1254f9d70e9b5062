#pragma once
// The program's own message window: a stay-on-top frame without parent and
// without a close box, with a title line, an optional status word, a message
// line and one button. Modeless: the owner creates it hidden, fills it with
// the setters and shows it. GUI thread only.
//
// Its button (kButtonId) closes and destroys the window by itself, without
// telling the owner; a close request from the window manager does the same
// while the button is shown and nothing before (also when the toolkit hands
// the request over only after the button came). Return and Escape press the
// shown button; the window takes the keyboard when it appears. An owner keeps it in a wxWeakRef<CustomDialog>, which
// turns null when the toolkit deletes the window (at its next idle time,
// after the close), and never in a plain pointer:
//
//   wxWeakRef<CustomDialog> result_dialog_;
//   if (result_dialog_) result_dialog_->Destroy();
//   result_dialog_ = new CustomDialog(this, title, "", true);

#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <memory>

class wxButton;
class wxStaticText;

namespace app {

class CustomDialog : public wxFrame {
 public:
  static constexpr int kButtonId = 5100;

  // `owner` (the object that keeps the dialog) and `text` are not used; they
  // stay for the callers' convenience. With `with_status_word` the header
  // shows the title line and the status word side by side.
  CustomDialog(wxEvtHandler* owner, const wxString& window_title, const wxString& text, bool with_status_word);
  ~CustomDialog() override;

  void SetTitleText(const wxString& text);
  // The status word exists only with the status-word layout; otherwise these
  // two do nothing.
  void SetStatusText(const wxString& text, int number = 0) override;
  // A long message is broken into lines (the label then holds the breaks).
  void SetMessage(const wxString& text);
  void SetButtonLabel(const wxString& text);
  void ShowButton(bool show);
  void SetTitleColour(const wxColour& colour);
  void SetStatusColour(const wxColour& colour);
  void SetMessageColour(const wxColour& colour);

  // Shows the window and returns once it is drawn on the screen, for a
  // caller that then holds the GUI thread for a while (the upload): the
  // window would otherwise show what lay beneath it until the caller ends.
  // Only the toolkit's window events are handled meanwhile, never input.
  // Gives up after a few seconds of a display that does not draw.
  void ShowPainted();

  // The parts, for the owner's and the tests' eyes. StatusWord() is null
  // without the status-word layout.
  wxStaticText* TitleLine() const { return title_; }
  wxStaticText* StatusWord() const { return status_; }
  wxStaticText* MessageLine() const { return message_; }
  wxButton* Button() const { return button_; }

 private:
  void OnButton(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);
  // Handles the toolkit's pending window events (mapping, drawing, close
  // requests), never input; false when no event loop runs.
  bool HandleWindowEvents();
  void Relayout(wxWindow* changed);
  // Widens (and heightens) the window so every text keeps its margins.
  void GrowToTexts();
  void OnPaint(wxPaintEvent& event);

  wxStaticText* title_ = nullptr;
  wxStaticText* status_ = nullptr;
  wxStaticText* message_ = nullptr;
  wxButton* button_ = nullptr;
  bool painted_ = false;  // a paint event reached the window since ShowPainted began
  // Raises the window again whenever another window of the program comes
  // up (a stay-on-top hint needs a window manager to mean anything).
  class KeptOnTop;
  std::unique_ptr<KeptOnTop> kept_on_top_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace app
