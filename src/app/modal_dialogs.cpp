#include "app/modal_dialogs.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>

#include <algorithm>
#include <utility>

#include "ui/msg_timer_dialog.h"

namespace app {
namespace {

int AnswerWhenEndedFromOutside(wxDialog* dialog) {
  return dynamic_cast<ui::MsgTimerDialog*>(dialog) != nullptr ? ui::MsgTimerDialog::kAbortAnswer : wxID_CANCEL;
}

}  // namespace

ModalDialogs::ModalDialogs(wxEvtHandler* owner) : owner_(owner) { Register(); }

ModalDialogs::~ModalDialogs() = default;

void ModalDialogs::EndAll() {
  ending_ = true;
  EndInnermost();
}

void ModalDialogs::EndAllThen(std::function<void()> then) {
  if (open_.empty()) {
    ending_ = true;
    then();
    return;
  }
  waiting_.push_back(std::move(then));
  EndAll();
}

int ModalDialogs::Enter(wxDialog* dialog) {
  if (ending_) return AnswerWhenEndedFromOutside(dialog);
  open_.push_back(dialog);
  return wxID_NONE;
}

void ModalDialogs::Exit(wxDialog* dialog) {
  const auto found = std::find(open_.rbegin(), open_.rend(), dialog);
  if (found == open_.rend()) return;
  if (found == open_.rbegin()) innermost_ending_ = false;
  open_.erase(std::next(found).base());
  if (!open_.empty()) {
    if (ending_) EndInnermost();
    return;
  }
  // This dialog's ShowModal is still returning, and its caller has yet to
  // let it go: the waiting work runs from the event loop, after both.
  for (std::function<void()>& then : waiting_) owner_->CallAfter(std::move(then));
  waiting_.clear();
}

void ModalDialogs::EndInnermost() {
  if (open_.empty() || innermost_ending_) return;
  wxDialog* dialog = open_.back();
  if (auto* countdown = dynamic_cast<ui::MsgTimerDialog*>(dialog)) {
    innermost_ending_ = true;
    countdown->Abort();
  } else if (dialog->IsModal()) {
    innermost_ending_ = true;
    dialog->EndModal(AnswerWhenEndedFromOutside(dialog));
  } else if (dialog->GetHandle() != nullptr && GTK_IS_DIALOG(dialog->GetHandle())) {
    // A native box runs the desktop toolkit's own loop, which ends with an
    // answer given to its window: its close box's, read as a cancel.
    innermost_ending_ = true;
    gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_DELETE_EVENT);
  } else {
    // A dialog waiting in a loop of its own: it is asked to close as its
    // close box asks, and answers as it answers that (the toolkit's dialog
    // with a cancel).
    innermost_ending_ = true;
    dialog->Close();
  }
}

}  // namespace app
