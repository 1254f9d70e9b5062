// The error state's count-down dialogs, shown for real (under Xvfb) with the
// clock sped up: the timed dialog with the error state's texts, buttons and
// answers.

#include "ui/countdown_dialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/test_environment.h"
#include "ui/dialog_results.h"

namespace {

using ui::FatalErrorDialog;
using ui::RetryDialog;

// The dialogs are built but never shown, so their text must be complete once the constructor
// returns. The unit is singular for exactly 1: both 3 and 0 take "seconds".
TEST(CountdownDialogs, TextsNameTheSecondsLeft) {
  RetryDialog three(nullptr, "Vantrel 25", "Script failed", 3, 1);
  EXPECT_EQ("Script failed\n\nAutomatic retry in 3 seconds", three.GetText());
  RetryDialog one(nullptr, "Vantrel 25", "Script failed", 1, 1);
  EXPECT_EQ("Script failed\n\nAutomatic retry in 1 second", one.GetText());
  FatalErrorDialog none(nullptr, "Vantrel 25", "Script failed", 0, 1);
  EXPECT_EQ("Script failed\n\nRebooting in 0 seconds", none.GetText());
  EXPECT_EQ("RetryDialog", three.GetName());
  EXPECT_EQ("FatalErrorDialog", none.GetName());
}

// The ids 6000 and 6001 are what HowEachDialogEnds presses by, so the two tests must change
// together.
TEST(CountdownDialogs, RetryHasTwoButtonsAndTheFatalDialogOne) {
  RetryDialog retry(nullptr, "Vantrel 25", "Script failed", 3, 1);
  ASSERT_NE(nullptr, retry.FindWindow(6000));
  ASSERT_NE(nullptr, retry.FindWindow(6001));
  EXPECT_EQ("Retry", retry.FindWindow(6000)->GetLabel());
  EXPECT_EQ("Cancel", retry.FindWindow(6001)->GetLabel());
  FatalErrorDialog fatal(nullptr, "Vantrel 25", "Script failed", 3, 1);
  ASSERT_NE(nullptr, fatal.FindWindow(6000));
  EXPECT_EQ("Ok", fatal.FindWindow(6000)->GetLabel());
  EXPECT_EQ(nullptr, fatal.FindWindow(6001));
}

TEST(CountdownDialogs, HowEachDialogEnds) {
  // Set before any dialog is built. A count-down of 3 ends quickly, while one of 600 leaves ample
  // room for the scripted act to end the dialog first.
  testing_support::ScopedEnv fast("VANTREL_TIME_SCALE", "100");
  struct Case {
    const char* name;
    bool retry;
    int seconds;
    // Null means nobody answers and the count-down itself has to end the dialog.
    std::function<void(ui::MsgTimerDialog*)> act;  // while shown
    int result;
  };
  // Running out and pressing 6000 give the same result. The close box counts as a cancel even on
  // the fatal dialog, which has no Cancel button.
  const std::vector<Case> cases = {
      {"retry count-down runs out", true, 3, nullptr, ui::kResultContinue},
      {"fatal count-down of 0", false, 0, nullptr, ui::kResultContinue},
      {"retry cancelled", true, 600,
       [](ui::MsgTimerDialog* d) {
         wxCommandEvent press(wxEVT_BUTTON, 6001);
         d->ProcessWindowEvent(press);
       },
       ui::kResultCancel},
      {"retry pressed", true, 600,
       [](ui::MsgTimerDialog* d) {
         wxCommandEvent press(wxEVT_BUTTON, 6000);
         d->ProcessWindowEvent(press);
       },
       ui::kResultContinue},
      {"retry aborted", true, 600, [](ui::MsgTimerDialog* d) { d->Abort(); }, ui::kResultAbort},
      {"close box", false, 600, [](ui::MsgTimerDialog* d) { d->Close(); }, ui::kResultCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ui::MsgTimerDialog> dialog;
    if (c.retry) {
      dialog = std::make_unique<RetryDialog>(nullptr, "Vantrel 25", "Script failed", c.seconds, 1);
    } else {
      dialog = std::make_unique<FatalErrorDialog>(nullptr, "Vantrel 25", "Script failed", c.seconds, 1);
    }
    if (c.act) {
      ui::MsgTimerDialog* shown = dialog.get();
      auto act = c.act;
      // ShowModal blocks, so the act is queued beforehand and runs inside the modal loop. The raw
      // pointer stays valid because `dialog` owns the window until the iteration ends.
      wxTheApp->CallAfter([shown, act] { act(shown); });
    }
    EXPECT_EQ(c.result, dialog->ShowModal());
    if (!c.act) {
      // A count-down that ran out stands at -1, not 0, even when it started from 0.
      EXPECT_EQ(-1, dialog->GetRemainingSeconds());
    }
  }
}

}  // namespace
