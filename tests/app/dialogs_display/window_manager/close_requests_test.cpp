// Every window of the program under a window manager (openbox), asked to
// close the way a user's close box or `wmctrl -c` asks: the manager's own
// close request (see support/close_request.h). Each window then does what
// its own way out does, judged on the server with xwininfo: a dialog ends
// with its Cancel (or its only button's answer) and leaves the screen, a
// window whose owner keeps it tells the owner Cancel and stays, a window
// that has no way out stays, and nothing is left behind the user's back.
// The main and the settings windows are the program's own test
// (app/display/app_close_requests_test.cpp).

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "dialog_screen_checks.h"
#include "support/close_request.h"
#include "ui/countdown_dialogs.h"
#include "ui/dialog_results.h"
#include "ui/hud.h"
#include "ui/msg_timer_dialog.h"
#include "ui/verify_dialog.h"
#include "ui/wait_dialog.h"

namespace {

using dialogs_display::AboutInstallation;
using dialogs_display::kGenerousMs;
using dialogs_display::ParentWindow;
using display_test::DuringModal;
using display_test::FindWindow;
using display_test::WaitUntil;

constexpr int kNoAnswer = -2;

// Sends the manager's close request to the shown window named `title`.
bool CloseThroughManager(const std::string& title) {
  const std::string id = dialogs_display::AwaitShownWindow(title);
  return !id.empty() && testing_support::RequestCloseThroughManager(id);
}

bool Gone(const std::string& title) { return !FindWindow(title).mapped; }

// Runs `dialog` modally and sends the close request once its window is on
// the screen; what ShowModal answered, kNoAnswer when the request did not
// end it (the test then ends it itself, to fail rather than hang).
int AnswerToCloseRequest(wxDialog* dialog, const std::string& title) {
  bool sent = false;
  std::chrono::steady_clock::time_point give_up;
  DuringModal step([&] {
    if (!dialog->IsModal()) return true;
    if (!sent) {
      if (!FindWindow(title).mapped) return false;
      EXPECT_TRUE(CloseThroughManager(title));
      sent = true;
      give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
      return false;
    }
    if (std::chrono::steady_clock::now() < give_up) return false;
    dialog->EndModal(kNoAnswer);
    return true;
  });
  return dialog->ShowModal();
}

class CloseRequestTest : public ::testing::Test {
 protected:
  AboutInstallation installation_;
  ParentWindow parent_;
};

TEST_F(CloseRequestTest, AboutBoxAndSubmitFormEndAsTheirCancel) {
  {
    app::AboutDialog about(parent_.get(), wxID_ANY, "About window", wxDefaultPosition, wxSize(682, 565),
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    EXPECT_EQ(AnswerToCloseRequest(&about, "About window"), wxID_CANCEL);
  }
  EXPECT_TRUE(WaitUntil([] { return Gone("About window"); }));
  {
    app::SubmitForm form(parent_.get());
    EXPECT_EQ(AnswerToCloseRequest(&form, "Submit"), app::SubmitForm::kCancelId);
  }
  EXPECT_TRUE(WaitUntil([] { return Gone("Submit"); }));
  // The parent is still there for the user.
  EXPECT_TRUE(parent_.OnScreen().mapped);
}

// The count-downs: the tamper question, the retry and the fatal-error
// dialogs. Each answers its Cancel (5101) at once, long before its
// count-down would answer for it, and no tick reaches it afterwards.
TEST_F(CloseRequestTest, CountDownDialogsAnswerCancelAndStopCounting) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<ui::MsgTimerDialog>()> make;
    const char* title;
  } cases[] = {
      {"tamper question",
       [] {
         return std::make_unique<ui::MsgTimerDialog>(nullptr, "Count-down window", "Proceed?", "Automatically Proceed",
                                                     600, "Ok", "Cancel", ui::MsgTimerDialog::kFirstIsDefault, 1);
       },
       "Count-down window"},
      {"retry", [] { return std::make_unique<ui::RetryDialog>(nullptr, "Retry window", "It failed.", 600, 1); },
       "Retry window"},
      {"fatal error",
       [] { return std::make_unique<ui::FatalErrorDialog>(nullptr, "Fatal window", "It failed for good.", 600, 1); },
       "Fatal window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ui::MsgTimerDialog> dialog = c.make();
    EXPECT_EQ(AnswerToCloseRequest(dialog.get(), c.title), ui::kResultCancel);
    const int remaining = dialog->GetRemainingSeconds();
    EXPECT_TRUE(WaitUntil([&] { return Gone(c.title); }));
    display_test::Pump(1500);
    EXPECT_EQ(dialog->GetRemainingSeconds(), remaining);
  }
}

// The result window and the upload's windows: with their button shown the
// request is the button (the window goes, its owner's weak reference turns
// null); while an upload is under way (no button) the window stays.
TEST_F(CloseRequestTest, MessageWindowGoesAsItsButtonOnlyWhileTheButtonIsShown) {
  wxWeakRef<app::CustomDialog> window = new app::CustomDialog(nullptr, "Message window", "", false);
  window->SetTitleText("Progress");
  window->SetMessage("PDF submission in progress...");
  window->Show();
  ASSERT_FALSE(dialogs_display::AwaitShownWindow("Message window").empty());
  ASSERT_TRUE(CloseThroughManager("Message window"));
  display_test::Pump(1000);
  ASSERT_TRUE(window);
  EXPECT_TRUE(FindWindow("Message window").mapped);

  window->SetButtonLabel("Ok");
  window->ShowButton(true);
  ASSERT_TRUE(CloseThroughManager("Message window"));
  EXPECT_TRUE(WaitUntil([&] { return !window && Gone("Message window"); }));
  if (window) window->Destroy();
}

// Counts the command events a modeless dialog queues for its owner.
class DialogOwner : public wxEvtHandler {
 public:
  DialogOwner() {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { exits += event.GetId() == ui::kDialogExitId ? 1 : 0; });
  }
  int exits = 0;
};

// The controller's unplug and verification windows belong to the
// controller, which hides and destroys them itself: the request answers
// Cancel to it once and leaves the window to it.
TEST_F(CloseRequestTest, ControllerWindowsTellTheirOwnerCancel) {
  struct Case {
    const char* what;
    std::function<wxFrame*(wxEvtHandler*)> make;
    std::function<int(wxFrame*)> result;
    const char* title;
  } cases[] = {
      {"unplug window", [](wxEvtHandler* owner) { return new ui::WaitDialog(owner, "Unplug window", "Unplug"); },
       [](wxFrame* window) { return static_cast<ui::WaitDialog*>(window)->GetResult(); }, "Unplug window"},
      {"verification window", [](wxEvtHandler* owner) { return new ui::VerifyDialog(owner, "Verify window"); },
       [](wxFrame* window) { return static_cast<ui::VerifyDialog*>(window)->GetResult(); }, "Verify window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogOwner owner;
    wxWeakRef<wxFrame> window = c.make(&owner);
    window->Show();
    ASSERT_TRUE(CloseThroughManager(c.title));
    // The owner's events are delivered by the toolkit's loop as it runs.
    EXPECT_TRUE(WaitUntil([&] { return owner.exits > 0; }));
    display_test::Pump(300);
    EXPECT_EQ(owner.exits, 1);
    ASSERT_TRUE(window);
    EXPECT_EQ(c.result(window.get()), ui::kResultCancel);
    // The owner's to close: still there until it does.
    EXPECT_TRUE(FindWindow(c.title).mapped);
    window->Destroy();
    EXPECT_TRUE(WaitUntil([&] { return Gone(c.title); }));
  }
}

// The HUD is a run's only window on the screen and has no way out: it stays.
TEST_F(CloseRequestTest, HudStaysWhileShown) {
  wxWeakRef<ui::HUD> hud = new ui::HUD(nullptr);
  hud->Show();
  ASSERT_FALSE(dialogs_display::AwaitShownWindow("HUD").empty());
  ASSERT_TRUE(WaitUntil([&] { return !hud->IsSliding(); }, kGenerousMs));
  ASSERT_TRUE(CloseThroughManager("HUD"));
  display_test::Pump(1000);
  ASSERT_TRUE(hud);
  EXPECT_TRUE(FindWindow("HUD").mapped);
  // Hidden, it closes when asked (the program's own exit does).
  hud->Hide();
  EXPECT_TRUE(hud->Close());
  EXPECT_TRUE(WaitUntil([&] { return !hud; }));
}

}  // namespace
