// The main window's buttons: which clicks it keeps and which go on to the
// application, the run button's tamper-protection question, help and about
// through the recording prompter.

#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/taskbar.h"
#include "main_frame_fixture.h"
#include "platform/registry.h"
#include "platform/windows_identity.h"
#include "recording_prompter.h"
#include "system/security_state.h"
#include "ui/msg_timer_dialog.h"

namespace {

using app::StandAloneFrame;
using main_frame_test::MainFrameTest;
using testing_support::ScopedEnv;

// The button clicks that reach the application object.
class AppClicks {
 public:
  // Button events are command events, so an unhandled one climbs from the button through its
  // parents and reaches the application last. An id is therefore recorded only if no window on the
  // way kept the click.
  AppClicks() { wxTheApp->Bind(wxEVT_BUTTON, &AppClicks::OnClick, this); }
  // The binding holds a bare pointer to this object, so it has to go before the object does.
  ~AppClicks() { wxTheApp->Unbind(wxEVT_BUTTON, &AppClicks::OnClick, this); }
  std::vector<int> ids;

 private:
  // There is no Skip(), so the click ends here and handlers bound to the application earlier don't
  // see it.
  void OnClick(wxCommandEvent& event) { ids.push_back(event.GetId()); }
};

// Clicks the button of that id as the see-through button reports a click.
void Click(StandAloneFrame* frame, int id) {
  // A caption shares its button's id. The search looks at a window before its children, so it
  // yields the button.
  wxWindow* button = frame->FindWindow(id);
  // A failed assertion leaves only this helper; the calling test goes on.
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  // The event is handled before this returns, so callers can check the results straight away.
  button->GetEventHandler()->ProcessEvent(click);
}

// Records the dialog, then really shows it: its count-down runs out on the
// sped-up clock.
class CountingDownPrompter : public app_test::RecordingPrompter {
 public:
  int ShowModal(wxDialog* dialog) override {
    // The base class's answer is dropped; the one that counts comes from the dialog shown next.
    RecordingPrompter::ShowModal(dialog);
    return dialog->ShowModal();
  }
};

class MainFrameButtonsTest : public MainFrameTest {
 protected:
  // Sets the two inputs that decide the question, the build number in the identity file and the
  // registry value, 1 for on and 0 for off. Call it before the frame is made.
  void SetWindows(int build, bool tamper_protection) {
    testing_support::WriteTextFile(platform::WindowsIdentity::DefaultPath(),
                                   "major_version=10\nminor_version=0\nbuild_number=" + std::to_string(build) + "\n");
    platform::Registry registry(installation_->machine_root());
    ASSERT_TRUE(registry
                    .SetValue(sys::kDefenderFeaturesKey, "TamperProtection",
                              platform::RegValue::Dword(tamper_protection ? 1 : 0))
                    .ok());
  }
};

// The question comes up only for build 19045 with protection on; 22000 and 22631 start unasked.
// Once asked, only Cancel stops the run: a count-down that runs out and an end from outside both
// count as consent.
TEST_F(MainFrameButtonsTest, RunStartsOnlyWhenTamperProtectionIsConfirmed) {
  ScopedEnv fast("VANTREL_TIME_SCALE", "1000");
  struct Case {
    const char* name;
    int build;
    bool tamper_protection;
    bool count_down;  // let the real dialog run out
    int answer;       // the scripted answer otherwise
    bool asked;
    bool starts;
  } cases[] = {
      {"Windows 11, tamper protection on", 22000, true, false, 0, false, true},
      {"Windows 11 later build", 22631, true, false, 0, false, true},
      {"Windows 10, tamper protection off", 19045, false, false, 0, false, true},
      {"Windows 10, count-down runs out", 19045, true, true, 0, true, true},
      {"Windows 10, Ok", 19045, true, false, ui::MsgTimerDialog::kFirstAnswer, true, true},
      {"Windows 10, Cancel", 19045, true, false, ui::MsgTimerDialog::kSecondAnswer, true, false},
      {"Windows 10, ended from outside", 19045, true, false, ui::MsgTimerDialog::kAbortAnswer, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindows(c.build, c.tamper_protection);
    std::unique_ptr<app_test::RecordingPrompter> prompter;
    if (c.count_down) {
      prompter = std::make_unique<CountingDownPrompter>();
    } else {
      prompter = std::make_unique<app_test::RecordingPrompter>();
      // Queued even where no question is expected; there the 0 is a filler, and the empty title
      // list proves nothing was asked.
      prompter->dialog_answers.push_back(c.answer);
    }
    StandAloneFrame* frame = MakeFrame();
    AppClicks clicks;
    Click(frame, StandAloneFrame::kRunButtonId);
    if (c.asked) {
      EXPECT_EQ(prompter->dialog_titles, std::vector<std::string>{"Tamper Protection is 'Enabled'"});
    } else {
      EXPECT_TRUE(prompter->dialog_titles.empty());
    }
    // Comparing the whole list also catches a click that arrives twice.
    EXPECT_EQ(clicks.ids, c.starts ? std::vector<int>{StandAloneFrame::kRunButtonId} : std::vector<int>{});
  }
}

TEST_F(MainFrameButtonsTest, ApplicationsButtonsTravelOnAndTheWindowsStayHere) {
  app_test::RecordingPrompter prompter;
  StandAloneFrame* frame = MakeFrame();
  AppClicks clicks;
  for (int id : {StandAloneFrame::kSettingsButtonId, StandAloneFrame::kSubmitButtonId,
                 StandAloneFrame::kViewPdfButtonId, StandAloneFrame::kExitButtonId, StandAloneFrame::kHelpButtonId}) {
    Click(frame, id);
  }
  // Five clicks, four arrivals in click order: help is missing because the window handles it
  // itself. The literal numbers pin the ids, so renumbering a constant fails here.
  EXPECT_EQ(clicks.ids, (std::vector<int>{5021, 5022, 5023, 5026}));
  // Help opens the default address.
  EXPECT_EQ(prompter.launched, std::vector<std::string>{StandAloneFrame::kDefaultHelpUrl});
}

TEST_F(MainFrameButtonsTest, HelpOpensTheAddressTheBenchmarkNames) {
  // Doubled quotes are SQL escapes, so c=''2'' is stored as c='2'. The cases share one database
  // and their order matters: after the DELETE, an UPDATE would find no row to change.
  const std::pair<const char*, const char*> cases[] = {
      {"UPDATE benchmark SET value = 'https://help.example.test/a?b=1&c=''2''' WHERE key = 'help_url';",
       "https://help.example.test/a?b=1&c='2'"},
      {"UPDATE benchmark SET value = '' WHERE key = 'help_url';", StandAloneFrame::kDefaultHelpUrl},
      {"DELETE FROM benchmark WHERE key = 'help_url';", StandAloneFrame::kDefaultHelpUrl},
  };
  for (const auto& [sql, address] : cases) {
    SCOPED_TRACE(sql);
    Sql(sql);
    // A new prompter for each case keeps earlier addresses out of the comparison.
    app_test::RecordingPrompter prompter;
    Click(MakeFrame(), StandAloneFrame::kHelpButtonId);
    EXPECT_EQ(prompter.launched, std::vector<std::string>{address});
  }
}

// A caption carries its button's id: a click on it is the button's.
TEST_F(MainFrameButtonsTest, CaptionClicksAreTheButtons) {
  StandAloneFrame* frame = MakeFrame();
  AppClicks clicks;
  for (int id : {StandAloneFrame::kSubmitButtonId, StandAloneFrame::kViewPdfButtonId}) {
    wxWindow* button = frame->FindWindow(id);
    // With exactly one child, front() is certain to be the caption.
    ASSERT_EQ(button->GetChildren().size(), 1u);
    wxWindow* caption = button->GetChildren().front();
    EXPECT_EQ(caption->GetId(), id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(caption);
    // The event starts at the caption and climbs through the button, yet must arrive once, not
    // once for each of them.
    caption->GetEventHandler()->ProcessEvent(click);
  }
  EXPECT_EQ(clicks.ids, (std::vector<int>{5022, 5023}));
}

TEST_F(MainFrameButtonsTest, TrayFollowsTheRunUntilDeleted) {
  StandAloneFrame* frame = MakeFrame();
  app::Taskbar* tray = frame->taskbar();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->GetTooltip(), "Vantrel 25");
  frame->SetTrayRunning();
  frame->SetStatusText("Running");
  EXPECT_TRUE(tray->IsRunning());
  EXPECT_EQ(tray->GetTooltip(), "Running");
  frame->SetTrayIdle();
  EXPECT_FALSE(tray->IsRunning());
  // The tray pointer taken above must not be used after this; the frame is asked again instead.
  frame->DeleteTaskbar();
  EXPECT_EQ(frame->taskbar(), nullptr);
  // Without a tray icon these do nothing.
  frame->SetTrayRunning();
  frame->SetStatusText("Done");
  frame->SetTrayIdle();
  frame->DeleteTaskbar();
}

}  // namespace
