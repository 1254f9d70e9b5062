// The error state's count-down dialogs, shown for real (under Xvfb) with the
// clock sped up.

#include "controller/countdown_dialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <functional>
#include <memory>

#include "controller/controller_ids.h"
#include "support/test_environment.h"

namespace {

using controller::CountdownDialog;
using controller::FatalErrorDialog;
using controller::RetryDialog;

// Checks the dialogs' text without showing them, so no count-down has to run. The values 3, 1 and
// 0 cover the wording: only 1 takes the singular "second", while 0 still reads "0 seconds".
TEST(CountdownDialogs, TextsNameTheSecondsLeft) {
  RetryDialog three(nullptr, "Vantrel 25", "Script failed", 3, 1);
  EXPECT_EQ("Script failed\n\nAutomatic retry in 3 seconds", three.GetShownText());
  RetryDialog one(nullptr, "Vantrel 25", "Script failed", 1, 1);
  EXPECT_EQ("Script failed\n\nAutomatic retry in 1 second", one.GetShownText());
  FatalErrorDialog none(nullptr, "Vantrel 25", "Script failed", 0, 1);
  EXPECT_EQ("Script failed\n\nRebooting in 0 seconds", none.GetShownText());
  EXPECT_EQ("RetryDialog", three.GetName());
  EXPECT_EQ("FatalErrorDialog", none.GetName());
}

TEST(CountdownDialogs, HowEachDialogEnds) {
  testing_support::ScopedEnv fast("VANTREL_TIME_SCALE", "100");
  struct Case {
    const char* name;
    bool retry;
    int seconds;
    // Null leaves the dialog to its count-down and also selects the check of the remaining time
    // after it ends.
    std::function<void(CountdownDialog*)> act;  // while shown
    int result;
  };
  // Cases with an action start at 600 seconds so that the action, not the count-down, ends the
  // dialog. This matters most for "retry pressed", which expects the same result as running out.
  const std::vector<Case> cases = {
      {"retry count-down runs out", true, 3, nullptr, controller::kResultContinue},
      {"fatal count-down of 0", false, 0, nullptr, controller::kResultContinue},
      {"retry cancelled", true, 600,
       [](CountdownDialog* d) {
         wxCommandEvent press(wxEVT_BUTTON, 6001);
         d->ProcessWindowEvent(press);
       },
       controller::kResultCancel},
      {"retry pressed", true, 600,
       [](CountdownDialog* d) {
         wxCommandEvent press(wxEVT_BUTTON, 6000);
         d->ProcessWindowEvent(press);
       },
       controller::kResultContinue},
      {"retry aborted", true, 600, [](CountdownDialog* d) { d->Abort(); }, controller::kResultAbort},
      {"close box", false, 600, [](CountdownDialog* d) { d->Close(); }, controller::kResultCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CountdownDialog> dialog;
    if (c.retry) {
      dialog = std::make_unique<RetryDialog>(nullptr, "Vantrel 25", "Script failed", c.seconds, 1);
    } else {
      dialog = std::make_unique<FatalErrorDialog>(nullptr, "Vantrel 25", "Script failed", c.seconds, 1);
    }
    if (c.act) {
      CountdownDialog* shown = dialog.get();
      auto act = c.act;
      // Queued before ShowModal, which blocks until the dialog ends; the modal event loop then
      // runs the action on the shown dialog. The raw pointer stays valid because the dialog is
      // destroyed only after ShowModal returns.
      wxTheApp->CallAfter([shown, act] { act(shown); });
    }
    EXPECT_EQ(c.result, dialog->ShowModal());
    if (!c.act) {
      // A count-down that ran out has gone one step below zero, even when it started at 0.
      EXPECT_EQ(-1, dialog->GetRemaining());
    }
  }
}

}  // namespace
