// The count-down dialog on the test's own X screen: it answers by itself
// with its default when the time runs out, at once for a button or the
// close box, and a screenshot (xwd) and xwininfo show it with its texts.

#include "ui/msg_timer_dialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

#include "support/process.h"
#include "support/screen_support.h"
#include "support/test_environment.h"

namespace {

using ui::MsgTimerDialog;
using display_test::DuringModal;
using testing_support::ScopedEnv;

MsgTimerDialog* Make(int seconds, int default_answer, int step = 1) {
  return new MsgTimerDialog(nullptr, "System Information Not Valid\n", "The system description is not valid.",
                            "Exiting", seconds, "Continue", "Exit", default_answer, step);
}

TEST(MsgTimerDialogTest, RunningOutAnswersTheDefault) {
  ScopedEnv fast("VANTREL_TIME_SCALE", "1000");
  struct Case {
    int seconds, default_answer, step, answer, remaining;
  } cases[] = {
      {3, 4, 1, 5100, -1},   // the first button is the default
      {3, 0, 1, 5101, -1},   // any other flag: the second
      {30, 4, 1, 5100, -1},  // 31 ticks
      {3, 4, 5, 5100, -2},   // a step longer than the time: ends at the first tick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s, default " << c.default_answer << ", step " << c.step);
    std::unique_ptr<MsgTimerDialog> dialog(Make(c.seconds, c.default_answer, c.step));
    EXPECT_EQ(dialog->ShowModal(), c.answer);
    EXPECT_EQ(dialog->GetRemainingSeconds(), c.remaining);
    if (c.step == 1) {
      EXPECT_TRUE(dialog->GetText().EndsWith("Exiting in 0 seconds"));
    }
  }
}

TEST(MsgTimerDialogTest, CountDownLineUsesTheSingularOnlyForOneSecond) {
  const std::pair<int, const char*> cases[] = {
      {180, "Exiting in 180 seconds"}, {2, "Exiting in 2 seconds"}, {1, "Exiting in 1 second"}, {0, "Exiting in 0 seconds"}};
  for (const auto& [seconds, line] : cases) {
    std::unique_ptr<MsgTimerDialog> dialog(Make(seconds, 4));
    EXPECT_EQ(dialog->GetText(), wxString("The system description is not valid.\n\n") + line);
  }
}

// Clicked with xdotool on the screen, the first button answers at once;
// the close box answers 5101 whatever the default. No tick reaches a
// dialog that has ended (the sanitizer build would see it).
TEST(MsgTimerDialogTest, ButtonsAndCloseBoxAnswerAtOnce) {
  struct Case {
    const char* how;
    int default_answer;
    int answer;
  } cases[] = {{"first button", 0, 5100}, {"second button", 4, 5101}, {"close box", 4, 5101}};
  // One second of the count-down lasts 100: no tick comes before the click.
  ScopedEnv slow("VANTREL_TIME_SCALE", "0.01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::unique_ptr<MsgTimerDialog> dialog(Make(180, c.default_answer));
    const std::string how = c.how;
    DuringModal act([&] {
      if (!dialog->IsShown() || !display_test::FindWindow("System Information Not Valid").mapped) return false;
      if (how == "close box") {
        dialog->Close();
        return true;
      }
      wxWindow* button = dialog->FindWindow(how == "first button" ? 6000 : 6001);
      const wxRect at(button->GetScreenPosition(), button->GetSize());
      auto click = testing_support::RunProcess({"xdotool", "mousemove", std::to_string(at.x + at.width / 2),
                                                std::to_string(at.y + at.height / 2), "click", "1"});
      EXPECT_EQ(click.exit_code, 0) << click.errors;
      return true;
    });
    EXPECT_EQ(dialog->ShowModal(), c.answer);
    EXPECT_EQ(dialog->GetRemainingSeconds(), 180);
    dialog.reset();
    display_test::Pump(50);
  }
}

// Abort ends a shown dialog with 5115 and stops its count-down; a dialog
// aborted before it is shown keeps 5115 as its answer.
TEST(MsgTimerDialogTest, AbortEndsTheDialogFromOutside) {
  ScopedEnv slow("VANTREL_TIME_SCALE", "0.01");
  std::unique_ptr<MsgTimerDialog> shown(Make(180, 4));
  DuringModal abort([&] {
    if (!shown->IsModal()) return false;
    shown->Abort();
    return true;
  });
  EXPECT_EQ(shown->ShowModal(), MsgTimerDialog::kAbortAnswer);
  EXPECT_EQ(shown->GetRemainingSeconds(), 180);
  std::unique_ptr<MsgTimerDialog> unshown(Make(180, 4));
  unshown->Abort();
  EXPECT_EQ(unshown->GetReturnCode(), MsgTimerDialog::kAbortAnswer);
}

// Without a second label the dialog has one button; the look names the
// window and sets its picture and text.
TEST(MsgTimerDialogTest, OneButtonDialogWithALookOfItsOwn) {
  ScopedEnv fast("VANTREL_TIME_SCALE", "1000");
  MsgTimerDialog::Look look;
  look.window_name = "FatalErrorDialog";
  look.picture = wxART_ERROR;
  look.bold_text = true;
  std::unique_ptr<MsgTimerDialog> dialog(
      new MsgTimerDialog(nullptr, "Vantrel 25", "Script failed", "Rebooting", 2, "Ok", "", 4, 1, look));
  EXPECT_EQ(dialog->GetName(), "FatalErrorDialog");
  ASSERT_NE(dialog->FindWindow(MsgTimerDialog::kFirstButtonId), nullptr);
  EXPECT_EQ(dialog->FindWindow(MsgTimerDialog::kSecondButtonId), nullptr);
  EXPECT_EQ(dialog->GetText(), "Script failed\n\nRebooting in 2 seconds");
  EXPECT_EQ(dialog->ShowModal(), MsgTimerDialog::kFirstAnswer);
  EXPECT_EQ(dialog->GetRemainingSeconds(), -1);
  // Its close box still answers the second answer.
  std::unique_ptr<MsgTimerDialog> closed(
      new MsgTimerDialog(nullptr, "Vantrel 25", "Script failed", "Rebooting", 600, "Ok", "", 4, 1, look));
  DuringModal close([&] {
    if (!closed->IsModal()) return false;
    closed->Close();
    return true;
  });
  EXPECT_EQ(closed->ShowModal(), MsgTimerDialog::kSecondAnswer);
}

TEST(MsgTimerDialogTest, ScreenshotShowsTheDialogAsLargeAsItsContent) {
  // No tick changes the text (and so the size) while the test looks.
  ScopedEnv slow("VANTREL_TIME_SCALE", "0.01");
  std::unique_ptr<MsgTimerDialog> dialog(new MsgTimerDialog(
      nullptr, "Tamper Protection is 'Enabled'\n", "Tamper protection keeps some settings from being changed.",
      "Automatically Proceed", 30, "Ok", "Cancel", 4, 1));
  display_test::Geometry seen;
  display_test::Screenshot shot;
  wxSize size;
  wxRect text_rect;
  int looks = 0;
  DuringModal look([&] {
    seen = display_test::FindWindow("Tamper Protection is 'Enabled'");
    if (!seen.mapped) return false;
    size = dialog->GetClientSize();
    wxWindow* ok = dialog->FindWindow(6000);
    text_rect = wxRect(ok->GetScreenPosition(), ok->GetSize());
    // Until the server has the dialog's size and the dialog has painted
    // itself, the screen there stays black.
    shot = display_test::TakeScreenshot({{seen.x + 2, seen.y + seen.height - 2}});
    const bool settled = seen.width == size.x && seen.height == size.y && !shot.colours[0].Near({0, 0, 0}, 10);
    if (!settled && ++looks < 200) return false;
    dialog->EndModal(5100);
    return true;
  });
  EXPECT_EQ(dialog->ShowModal(), 5100);
  EXPECT_EQ(seen.width, size.x);
  EXPECT_EQ(seen.height, size.y);
  // The text wraps at 500 pixels: the dialog is no wider than the text,
  // the picture and their borders.
  EXPECT_LE(seen.width, 500 + 32 + 30);
  EXPECT_TRUE(dialog->GetText().StartsWith("Tamper protection keeps"));
  EXPECT_TRUE(dialog->GetText().EndsWith(".\n\nAutomatically Proceed in 30 seconds")) << dialog->GetText();
  // Inside the dialog the screen shows the dialog's face, not the black
  // screen behind it.
  ASSERT_EQ(shot.colours.size(), 1u);
  EXPECT_FALSE(shot.colours[0].Near({0, 0, 0}, 10)) << shot.colours[0];
  EXPECT_GT(text_rect.width, 0);
}

}  // namespace
