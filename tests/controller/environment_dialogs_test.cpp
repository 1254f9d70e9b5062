// The run controller's environment shows the real count-down dialogs (under
// Xvfb, with the clock sped up).

#include "controller/controller_environment.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include "controller/controller_ids.h"
#include "support/test_environment.h"
#include "ui/msg_timer_dialog.h"

namespace {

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
    wxCommandEvent press(wxEVT_BUTTON, ui::MsgTimerDialog::kFirstButtonId);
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
