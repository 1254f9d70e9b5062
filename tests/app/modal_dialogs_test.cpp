// The program's end waits for its modal dialogs: real dialogs shown modally
// on the test's display (the toolkit's own, the count-down, the desktop's
// native message box, a dialog in a loop of its own, one inside another)
// are ended from inside their own loops, each with the answer of a dialog
// ended from outside; the work that waited runs only after every ShowModal
// has returned; and a dialog shown afterwards is answered at once without
// being shown.

#include "app/modal_dialogs.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/event_loop.h"
#include "ui/msg_timer_dialog.h"

namespace app_test {
namespace {

// A dialog that waits in an event loop of its own, shown without the
// toolkit's modal state: neither modal nor a native box. Its close box
// ends its loop with a cancel.
class OwnLoopDialog : public wxDialog {
 public:
  OwnLoopDialog() : wxDialog(nullptr, wxID_ANY, "Own loop") {
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
      SetReturnCode(wxID_CANCEL);
      if (loop_ != nullptr) loop_->ScheduleExit();
    });
  }
  int ShowModal() override {
    WX_HOOK_MODAL_DIALOG();
    SetReturnCode(wxID_NONE);
    Show();
    wxGUIEventLoop loop;
    loop_ = &loop;
    loop.Run();
    loop_ = nullptr;
    Hide();
    return GetReturnCode();
  }

 private:
  wxGUIEventLoop* loop_ = nullptr;
};

class ModalDialogsTest : public ::testing::Test {
 protected:
  static int TimedDialog() {
    ui::MsgTimerDialog countdown(nullptr, "Count-down", "Waits", "Going on", 3600, "Ok", "Cancel",
                                 ui::MsgTimerDialog::kFirstIsDefault, 1);
    return countdown.ShowModal();
  }

  wxEvtHandler owner_;
  std::vector<int> answers_;
  std::vector<std::string> events_;
};

TEST_F(ModalDialogsTest, EachKindOfDialogEndsAndTheWaitingWorkRunsAfterIt) {
  struct Case {
    const char* what;
    std::function<int()> show;
    int answer;
  } cases[] = {
      {"the toolkit's dialog",
       [] {
         wxDialog dialog(nullptr, wxID_ANY, "Plain");
         return dialog.ShowModal();
       },
       wxID_CANCEL},
      {"a count-down", &ModalDialogsTest::TimedDialog, ui::MsgTimerDialog::kAbortAnswer},
      {"a native message box", [] { return wxMessageBox("Waits for a click", "Box", wxOK | wxICON_ERROR); }, wxCANCEL},
      {"a dialog in a loop of its own",
       [] {
         OwnLoopDialog dialog;
         return dialog.ShowModal();
       },
       wxID_CANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::ModalDialogs dialogs(&owner_);
    answers_.clear();
    events_.clear();
    owner_.CallAfter([&] {
      events_.push_back(std::string("stop with ") + (dialogs.AnyOpen() ? "dialogs open" : "none open"));
      dialogs.EndAllThen([this] { events_.push_back("then"); });
    });
    answers_.push_back(c.show());
    events_.push_back("returned");
    EXPECT_FALSE(dialogs.AnyOpen());
    ASSERT_TRUE(harness_test::RunUntil([this] { return events_.size() == 3; }));
    EXPECT_EQ(std::vector<int>({c.answer}), answers_);
    EXPECT_EQ(std::vector<std::string>({"stop with dialogs open", "returned", "then"}), events_);
    // Ended, the tracker answers every later dialog at once, unseen.
    answers_.clear();
    answers_.push_back(c.show());
    EXPECT_EQ(std::vector<int>({c.answer}), answers_);
  }
}

TEST_F(ModalDialogsTest, WithNoDialogOpenTheWorkRunsAtOnce) {
  app::ModalDialogs dialogs(&owner_);
  dialogs.EndAllThen([this] { events_.push_back("then"); });
  EXPECT_EQ(std::vector<std::string>({"then"}), events_);
  EXPECT_EQ(wxCANCEL, wxMessageBox("Never shown", "Box", wxOK | wxCANCEL));
}

TEST_F(ModalDialogsTest, NestedDialogsEndFromTheInnermostOut) {
  app::ModalDialogs dialogs(&owner_);
  events_.clear();
  std::vector<int> answers;
  wxDialog outer(nullptr, wxID_ANY, "Outer");
  // Inside the outer dialog's loop a count-down opens, and inside that a
  // native box; the stop comes inside the box's loop.
  outer.CallAfter([&] {
    owner_.CallAfter([&] {
      owner_.CallAfter([&] {
        events_.push_back("stop");
        dialogs.EndAllThen([&] { events_.push_back("then"); });
      });
      answers.push_back(wxMessageBox("Innermost", "Box", wxOK));
      events_.push_back("box returned");
    });
    answers.push_back(TimedDialog());
    events_.push_back("count-down returned");
  });
  answers.push_back(outer.ShowModal());
  events_.push_back("outer returned");
  ASSERT_TRUE(harness_test::RunUntil([this] { return events_.size() == 5; }));
  EXPECT_EQ(std::vector<int>({wxCANCEL, ui::MsgTimerDialog::kAbortAnswer, wxID_CANCEL}), answers);
  EXPECT_EQ(
      std::vector<std::string>({"stop", "box returned", "count-down returned", "outer returned", "then"}),
      events_);
}

}  // namespace
}  // namespace app_test
