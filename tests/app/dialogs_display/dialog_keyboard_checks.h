#pragma once
// The keyboard and the stacking order as the user meets them, with or
// without a window manager (the two suites run the same checks): a dialog
// the program shows takes the keyboard by itself (xdotool tells which
// window has it, and its keys go there without the test focusing
// anything), Return and Escape answer it, and a box opened while the run's
// result window is shown stands above that window and leaves it above the
// main window once answered (the stacking order by xprop or xwininfo).

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <chrono>
#include <string>

#include "dialog_screen_checks.h"
#include "support/stacking_order.h"

namespace dialogs_display {

// Presses `key` on the keyboard, wherever its focus is.
inline void PressKey(const std::string& key) {
  const auto pressed = testing_support::RunProcess({"xdotool", "key", key});
  EXPECT_EQ(pressed.exit_code, 0) << pressed.errors;
}

// True once the window `id` has the keyboard, the toolkit running meanwhile.
inline bool AwaitFocus(const std::string& id) {
  return display_test::WaitUntil([&] { return app_test::FocusedWindow() == id; }, kGenerousMs);
}

// The main window stand-in, shown with the keyboard as the program's is.
inline std::string FocusedParent(ParentWindow& parent) {
  parent.get()->Raise();
  const std::string id = AwaitShownWindow("Dialogs parent");
  EXPECT_TRUE(AwaitFocus(id)) << "the parent never had the keyboard";
  return id;
}

// A shown result window as the run's end shows it.
inline app::CustomDialog* ShowResultWindow() {
  auto* result = new app::CustomDialog(nullptr, "Result window", "", true);
  result->SetButtonLabel("Ok");
  result->SetMessage("The results are in the Results folder on the desktop.");
  result->SetTitleText("Vantrel 25 ");
  result->SetStatusText("Completed");
  result->ShowButton(true);
  result->Show();
  return result;
}

// The count-down takes the keyboard as it is shown; Escape answers as its
// close box, Return as its default button, in a one-button dialog too.
inline void CheckCountDownAnswersTheKeyboard() {
  struct Case {
    const char* what;
    const char* second_label;
    int default_answer;
    const char* key;
    int answer;
  } cases[] = {
      {"Escape, two buttons", "Cancel", ui::MsgTimerDialog::kFirstIsDefault, "Escape",
       ui::MsgTimerDialog::kSecondAnswer},
      {"Return, first is default", "Cancel", ui::MsgTimerDialog::kFirstIsDefault, "Return",
       ui::MsgTimerDialog::kFirstAnswer},
      {"Return, second is default", "Cancel", 0, "Return", ui::MsgTimerDialog::kSecondAnswer},
      {"Escape, one button", "", ui::MsgTimerDialog::kFirstIsDefault, "Escape", ui::MsgTimerDialog::kSecondAnswer},
  };
  AboutInstallation installation;
  ParentWindow parent;
  FocusedParent(parent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::MsgTimerDialog dialog(parent.get(), "Count-down keys", "Waits for a key.", "Going on", 3600, "Ok",
                              c.second_label, c.default_answer, 1);
    bool focused = false;
    bool pressed = false;
    std::chrono::steady_clock::time_point answer_by;
    DuringModal press([&] {
      if (!dialog.IsModal()) return true;
      if (pressed) {
        // A dialog that ignores the key is ended another way, for the test
        // to go on and fail.
        if (std::chrono::steady_clock::now() < answer_by) return false;
        dialog.EndModal(wxID_NONE);
        return true;
      }
      const std::string id = AwaitShownWindow("Count-down keys");
      focused = !id.empty() && AwaitFocus(id);
      KeepScreen(std::string("count-down-") + c.key);
      PressKey(c.key);
      pressed = true;
      answer_by = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
      return false;
    });
    EXPECT_EQ(c.answer, dialog.ShowModal());
    EXPECT_TRUE(focused) << "the count-down never took the keyboard";
  }
}

// The result window takes the keyboard as it is shown, and Return or
// Escape presses its Ok.
inline void CheckResultWindowAnswersTheKeyboard() {
  AboutInstallation installation;
  ParentWindow parent;
  FocusedParent(parent);
  for (const char* key : {"Return", "Escape"}) {
    SCOPED_TRACE(key);
    wxWeakRef<app::CustomDialog> result = ShowResultWindow();
    const std::string id = AwaitShownWindow("Result window");
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(AwaitFocus(id)) << "the result window never took the keyboard";
    // Its Ok holds the focus (its mark is in the picture kept).
    EXPECT_TRUE(display_test::WaitUntil([&] { return wxWindow::FindFocus() == result->Button(); }, kGenerousMs))
        << "the Ok has no focus";
    KeepScreen(std::string("result-window-ok-") + key);
    PressKey(key);
    EXPECT_TRUE(display_test::WaitUntil([&] { return !result; }, kGenerousMs)) << "the key left the window open";
    if (result) result->Destroy();
    display_test::Pump(20);
  }
}

// A box the program opens (for the main window, as View PDF's is) while
// the result window is shown: above the result window and with the
// keyboard, answered by Return without the test focusing it; then the
// result window above the main window, with the keyboard again.
inline void CheckBoxAboveTheResultWindow() {
  AboutInstallation installation;
  ParentWindow parent;
  const std::string main_id = FocusedParent(parent);
  wxWeakRef<app::CustomDialog> result = ShowResultWindow();
  const std::string result_id = AwaitShownWindow("Result window");
  ASSERT_FALSE(result_id.empty());
  EXPECT_TRUE(display_test::WaitUntil([&] { return testing_support::StackedAbove(result_id, main_id); }));

  bool above = false, focused = false;
  DuringModal answer([&] {
    const std::string box = AwaitShownWindow("No viewer");
    if (box.empty()) return true;
    above = display_test::WaitUntil([&] { return testing_support::StackedAbove(box, result_id); }, kGenerousMs);
    focused = AwaitFocus(box);
    KeepScreen("box-over-result");
    PressKey("Return");
    return true;
  });
  const int answered = app::Prompter::Current().MessageBox(
      "No program that opens this kind of file is installed.", "No viewer", wxOK | wxICON_ERROR, parent.get());
  EXPECT_EQ(wxOK, answered);
  EXPECT_TRUE(above) << "the box opened beneath the result window";
  EXPECT_TRUE(focused) << "the box never had the keyboard";
  ASSERT_TRUE(result);
  EXPECT_TRUE(display_test::WaitUntil([&] { return testing_support::StackedAbove(result_id, main_id); }, kGenerousMs))
      << "the result window fell below the main window";
  EXPECT_TRUE(AwaitFocus(result_id)) << "the result window did not get the keyboard back";
  KeepScreen("result-after-box");
  // Its Ok answers the keyboard still.
  PressKey("Return");
  EXPECT_TRUE(display_test::WaitUntil([&] { return !result; }, kGenerousMs));
  if (result) result->Destroy();
  display_test::Pump(20);
}

}  // namespace dialogs_display
