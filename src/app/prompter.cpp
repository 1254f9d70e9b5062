#include "app/prompter.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "platform/thread_checks.h"

namespace app {
namespace {

Prompter* installed = nullptr;

}  // namespace

int Prompter::MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
  VANTREL_ASSERT_GUI_THREAD();
  return wxMessageBox(message, caption, style, parent);
}

int Prompter::ShowModal(wxDialog* dialog) { return dialog->ShowModal(); }

bool Prompter::Launch(const std::string& file_or_address) {
  // xdg-open takes the path as one argument vector element: blanks and
  // shell characters in a project's name stay part of the name.
  const char* argv[] = {"xdg-open", file_or_address.c_str(), nullptr};
  return wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE) > 0;
}

Prompter& Prompter::Current() {
  static Prompter toolkit_boxes;
  return installed != nullptr ? *installed : toolkit_boxes;
}

Prompter* Prompter::SetCurrent(Prompter* prompter) {
  VANTREL_ASSERT_GUI_THREAD();
  Prompter* previous = installed;
  installed = prompter;
  return previous;
}

}  // namespace app
