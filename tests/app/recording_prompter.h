#pragma once
// A prompter for tests: it records every box, dialog and launch and answers
// from a script, so no test waits for a person or opens a viewer.

#include <wx/dialog.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/prompter.h"
#include "ui/msg_timer_dialog.h"

namespace app_test {

class RecordingPrompter : public app::Prompter {
 public:
  struct Box {
    std::string message;
    std::string caption;
    long style = 0;
  };

  RecordingPrompter() : installed_(this) {}

  // The answers the next boxes and dialogs get, in order; when none is
  // left a box answers wxOK and a dialog wxID_CANCEL.
  std::deque<int> box_answers;
  std::deque<int> dialog_answers;
  // Called with each dialog before it is answered (to fill its fields).
  std::function<void(wxDialog*)> on_dialog;

  std::vector<Box> boxes;
  std::vector<std::string> dialog_titles;
  // A count-down's text as shown ("" for any other dialog), by dialog.
  std::vector<std::string> dialog_texts;
  std::vector<std::string> launched;

  int MessageBox(const wxString& message, const wxString& caption, long style, wxWindow*) override {
    boxes.push_back({message.utf8_string(), caption.utf8_string(), style});
    return Next(&box_answers, wxOK);
  }
  int ShowModal(wxDialog* dialog) override {
    dialog_titles.push_back(dialog->GetTitle().utf8_string());
    const auto* countdown = dynamic_cast<const ui::MsgTimerDialog*>(dialog);
    dialog_texts.push_back(countdown != nullptr ? countdown->GetText().utf8_string() : std::string());
    if (on_dialog) on_dialog(dialog);
    return Next(&dialog_answers, wxID_CANCEL);
  }
  bool Launch(const std::string& file_or_address) override {
    launched.push_back(file_or_address);
    return true;
  }

 private:
  static int Next(std::deque<int>* answers, int otherwise) {
    if (answers->empty()) return otherwise;
    const int answer = answers->front();
    answers->pop_front();
    return answer;
  }

  app::ScopedPrompter installed_;
};

}  // namespace app_test
