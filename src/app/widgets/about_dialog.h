#pragma once
// The modal about box: the benchmark's picture, its name and version, and
// the rights line. The caller shows it through app::Prompter and destroys it
// when it returns. GUI thread only.

#include <wx/dialog.h>

namespace app {

class AboutDialog : public wxDialog {
 public:
  // The main window passes itself, wxID_ANY, the benchmark's name, the
  // default position, 682 x 565 and the caption/system-menu/close-box
  // style; the dialog's own size hints and sizer then decide its size.
  AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
  ~AboutDialog() override;

  // "<name> Version <version>", the word translated into the UI language.
  static wxString VersionLine();
  // "Copyright <company>. All rights reserved.", the words translated.
  static wxString RightsLine();

 private:
  // Escape closes the box; other keys go their way.
  void OnCharHook(wxKeyEvent& event);
};

}  // namespace app
