#include "app/prompter.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include "app/viewer_start.h"
#include "app/widgets/window_stacking.h"
#include "platform/thread_checks.h"
#include "ui/keyboard_focus.h"
#include "ui/message_box_title.h"

namespace app {
namespace {

Prompter* installed = nullptr;

}  // namespace

int Prompter::MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
  VANTREL_ASSERT_GUI_THREAD();
  // A box opened while a window kept above the others waits for the user
  // (the run's result window) belongs to that window and is kept above it
  // too: a box of the main window would open beneath it, covered and
  // modal, and opening would raise the main window over it on a bare X
  // server. Once the box is answered the window it belongs to is the
  // program's topmost again.
  wxWeakRef<wxWindow> kept = ShownKeptOnTopWindow();
  const ui::KeyboardTrail came_from = ui::KeyboardTrailNow();
  if (kept) {
    parent = kept;
    style |= wxSTAY_ON_TOP;
  }
  // The box is made and shown inside the call: it takes the keyboard from
  // within its own loop (a bare X server gives it to nobody).
  if (wxTheApp != nullptr) wxTheApp->CallAfter([] { ui::FocusShownMessageBox(); });
  // A short message under a longer caption: the box is widened for the
  // caption, which a title bar would otherwise cut.
  const ui::MessageBoxesFitTheirTitles whole_titles;
  const int answer = wxMessageBox(message, caption, style, parent);
  // The keyboard goes back to the window the user was in (a bare X server
  // hands it to nobody, a window manager to the window kept on top).
  ui::GiveKeyboardBack(came_from);
  return answer;
}

int Prompter::ShowModal(wxDialog* dialog) {
  VANTREL_ASSERT_GUI_THREAD();
  wxWindow* kept = ShownKeptOnTopWindow();
  if (kept == nullptr || kept == dialog) return dialog->ShowModal();
  // While a window kept above the others waits for the user, a dialog
  // belongs to it as a message box does: kept on top itself, and the
  // window it stands for while it is shown (the toolkit makes it the
  // dialog's transient parent as it shows it). A window manager stacks a
  // modal dialog with the window it belongs to: one of the main window's
  // would open beneath the kept one, covered and holding the keyboard.
  if (!dialog->HasFlag(wxSTAY_ON_TOP)) dialog->SetWindowStyleFlag(dialog->GetWindowStyleFlag() | wxSTAY_ON_TOP);
  // Only the pointer changes, and back once the dialog is answered: the
  // dialog stays among its own parent's children all along.
  wxWindow* own_parent = dialog->GetParent();
  dialog->SetParent(kept);
  const int answer = dialog->ShowModal();
  dialog->SetParent(own_parent);
  return answer;
}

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
