// The error state's count-down dialogs, shown for real (under Xvfb) with the
// clock sped up: the harness's timed dialog with the error state's texts,
// buttons and answers.

#include "controller/countdown_dialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <functional>
#include <memory>

#include "controller/controller_environment.h"
#include "controller/controller_ids.h"
#include "support/test_environment.h"

namespace {

using controller::FatalErrorDialog;
using controller::RetryDialog;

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
  testing_support::ScopedEnv fast("VANTREL_TIME_SCALE", "100");
  struct Case {
    const char* name;
    bool retry;
    int seconds;
    std::function<void(harness::MsgTimerDialog*)> act;  // while shown
    int result;
  };
  const std::vector<Case> cases = {
      {"retry count-down runs out", true, 3, nullptr, controller::kResultContinue},
      {"fatal count-down of 0", false, 0, nullptr, controller::kResultContinue},
      {"retry cancelled", true, 600,
       [](harness::MsgTimerDialog* d) {
         wxCommandEvent press(wxEVT_BUTTON, 6001);
         d->ProcessWindowEvent(press);
       },
       controller::kResultCancel},
      {"retry pressed", true, 600,
       [](harness::MsgTimerDialog* d) {
         wxCommandEvent press(wxEVT_BUTTON, 6000);
         d->ProcessWindowEvent(press);
       },
       controller::kResultContinue},
      {"retry aborted", true, 600, [](harness::MsgTimerDialog* d) { d->Abort(); }, controller::kResultAbort},
      {"close box", false, 600, [](harness::MsgTimerDialog* d) { d->Close(); }, controller::kResultCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<harness::MsgTimerDialog> dialog;
    if (c.retry) {
      dialog = std::make_unique<RetryDialog>(nullptr, "Vantrel 25", "Script failed", c.seconds, 1);
    } else {
      dialog = std::make_unique<FatalErrorDialog>(nullptr, "Vantrel 25", "Script failed", c.seconds, 1);
    }
    if (c.act) {
      harness::MsgTimerDialog* shown = dialog.get();
      auto act = c.act;
      wxTheApp->CallAfter([shown, act] { act(shown); });
    }
    EXPECT_EQ(c.result, dialog->ShowModal());
    if (!c.act) {
      EXPECT_EQ(-1, dialog->GetRemainingSeconds());
    }
  }
}

// The environment's own dialogs, as a run shows them: the system
// information prompt ends the run unless Continue is pressed, and the
// user's stop ends a shown retry dialog.
TEST(CountdownDialogs, TheEnvironmentShowsTheRealDialogs) {
  testing_support::ScopedEnv fast("VANTREL_TIME_SCALE", "100");
  controller::ControllerEnvironment environment;
  controller::CountdownTexts prompt{"System Information Not Valid\n", "Error reading system configuration.", 2};
  EXPECT_EQ(controller::kResultCancel, environment.ShowSystemInformationPrompt(prompt));
  prompt.seconds = 600;
  wxTheApp->CallAfter([] {
    wxWindow* dialog = wxWindow::FindWindowByName("MsgTimerDialog");
    ASSERT_NE(nullptr, dialog);
    wxCommandEvent press(wxEVT_BUTTON, harness::MsgTimerDialog::kFirstButtonId);
    dialog->ProcessWindowEvent(press);
  });
  EXPECT_EQ(controller::kResultContinue, environment.ShowSystemInformationPrompt(prompt));
  const controller::CountdownTexts retry{"Vantrel 25", "Script failed", 600};
  wxTheApp->CallAfter([&environment] { environment.AbortRetryDialog(); });
  EXPECT_EQ(controller::kResultAbort, environment.ShowRetryDialog(retry));
  // Once it is gone, a stop has nothing to end.
  environment.AbortRetryDialog();
}

}  // namespace
