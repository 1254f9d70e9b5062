#include "app/prompter.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include "app/viewer_start.h"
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

bool Prompter::Launch(const std::string& file_or_address) { return StartViewer(file_or_address); }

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
