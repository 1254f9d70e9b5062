#include "harness/action.h"

#include <gtest/gtest.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <atomic>
#include <string>
#include <vector>

#include "event_loop.h"
#include "support/test_environment.h"

namespace {

using harness::Action;
using harness::ActionNormal;
using harness::ActionThread;
using protocol::MessageData;
using protocol::StatusEvent;
using harness_test::RunUntil;
using testing_support::ScopedEnv;

// Hears what actions report: status messages and completions, with the
// thread each arrived on.
class Listener : public wxEvtHandler {
 public:
  Listener() {
    Bind(protocol::EVT_STATUS, &Listener::OnStatus, this);
    Bind(wxEVT_MENU, &Listener::OnDone, this, 0);
  }
  std::vector<wxString> messages;
  std::vector<bool> messages_on_gui;
  int completions = 0;
  bool completion_on_gui = false;
  long completion_ticket = 0;
  int completion_action_id = 0;

 private:
  void OnStatus(StatusEvent& event) {
    messages.push_back(event.GetStatusMessage());
    messages_on_gui.push_back(wxThread::IsMain());
  }
  void OnDone(wxCommandEvent& event) {
    ++completions;
    completion_on_gui = wxThread::IsMain();
    completion_ticket = event.GetExtraLong();
    completion_action_id = event.GetInt();
  }
};

class FixedAction : public ActionNormal {
 public:
  FixedAction(wxEvtHandler* handler, int status, const wxString& error) : ActionNormal(handler, 0) {
    action_id_ = protocol::request::kCheckpoint;
    wanted_status_ = status;
    wanted_error_ = error;
  }
  void DoWork() override {
    if (!wanted_error_.empty()) {
      Fail(wanted_status_, wanted_error_);
    } else if (wanted_status_ != harness::kStatusNotSet) {
      SetStatus(wanted_status_);
    }
  }
  int wanted_status_;
  wxString wanted_error_;
};

TEST(ActionTest, ResponsesCarryStatusAndErrorMessageOnlyAboveZero) {
  struct Case {
    int status;
    const char* error;
    bool halt_after;
    const char* expected_status;
    bool has_error;
    const char* expected_error;
  } cases[] = {
      {0, "", false, "0", false, ""},
      {1, "", false, "1", true, ""},
      {core::status::kBatteryUnreadable, "Error while obtaining the battery status", false, "1016", true,
       "Error while obtaining the battery status"},
      {harness::kStatusNotSet, "", true, "2012", true, ""},  // halted before it decided
      {0, "", true, "0", false, ""},                         // halted after success
  };
  for (const Case& c : cases) {
    FixedAction action(nullptr, c.status, c.error);
    action.Run();
    if (c.halt_after) action.Halt();
    MessageData response(8206);
    action.WriteResponse(&response);
    wxString status, error;
    EXPECT_TRUE(response.GetString("status", &status));
    EXPECT_EQ(status, c.expected_status) << c.status;
    EXPECT_EQ(response.GetString("errormessage", &error), c.has_error) << c.status;
    EXPECT_EQ(error, c.expected_error) << c.status;
  }
}

// Failing with a code alone sends the code's own text; a code without a
// text sends an empty one; a text given goes as it is.
TEST(ActionTest, FailSetsTheStatusWithItsText) {
  struct Case {
    int status;
    const char* given;  // null: the code alone
    const char* expected_error;
  } cases[] = {
      {core::status::kLoggerNotLoaded, nullptr, "Failed to load logger library"},
      {core::status::kScenarioTimeout, nullptr, "Scenario exceeded timeout"},
      {1030, nullptr, ""},  // a gap in the texts
      {core::status::kUnknownScript, "Unknown script process id 7", "Unknown script process id 7"},
  };
  for (const Case& c : cases) {
    FixedAction action(nullptr, harness::kStatusNotSet, "");
    if (c.given == nullptr) {
      action.Fail(c.status);
    } else {
      action.Fail(c.status, c.given);
    }
    MessageData response(8206);
    action.WriteResponse(&response);
    wxString status, error;
    EXPECT_TRUE(response.GetString("status", &status));
    EXPECT_EQ(status, wxString::Format("%d", c.status));
    EXPECT_TRUE(response.GetString("errormessage", &error)) << c.status;
    EXPECT_EQ(error, c.expected_error) << c.status;
  }
}

TEST(ActionTest, CompletionIsPostedNotHandledInsideRun) {
  Listener listener;
  FixedAction action(&listener, 0, "");
  action.SetCompletionTicket(42);
  action.Run();
  EXPECT_EQ(listener.completions, 0);
  ASSERT_TRUE(RunUntil([&] { return listener.completions == 1; }));
  EXPECT_EQ(listener.completion_ticket, 42);
  EXPECT_EQ(listener.completion_action_id, protocol::request::kCheckpoint);
}

class DotsAction : public ActionNormal {
 public:
  explicit DotsAction(wxEvtHandler* handler) : ActionNormal(handler, 0) {
    CreateStatusTimer();
    SetDotsBaseText("Integrity check");
    StartStatusDots(2000);
  }
  void DoWork() override {}
};

TEST(ActionTest, StatusDotsCycleThroughNoneToThreeDots) {
  ScopedEnv fast("VANTREL_TIME_SCALE", "50");  // 2000 ms -> 40 ms, 500 ms -> 10 ms
  Listener listener;
  DotsAction action(&listener);
  ASSERT_TRUE(RunUntil([&] { return listener.messages.size() >= 6; }));
  const std::vector<wxString> expected = {"Integrity check",    "Integrity check.", "Integrity check..",
                                          "Integrity check...", "Integrity check",  "Integrity check."};
  EXPECT_EQ(std::vector<wxString>(listener.messages.begin(), listener.messages.begin() + 6), expected);
}

TEST(ActionTest, ExecuteCmdReturnsTheOutputWithoutAShell) {
  // The argument would run a command if a shell saw it.
  EXPECT_EQ(Action::ExecuteCmd({"printf", "%s", "$(echo hi); rm -rf /"}), "$(echo hi); rm -rf /");
  EXPECT_EQ(Action::ExecuteCmd({"true"}), "");
  EXPECT_EQ(Action::ExecuteCmd({"/nonexistent/program"}), "");
}

TEST(ActionTest, ExecuteCmdDoesNotBlockOnALargeOutputAndKeeps4096Bytes) {
  // Far more than a pipe holds: a child that is not read while it runs
  // would never end.
  wxString output = Action::ExecuteCmd({"python3", "-c", "import sys; sys.stdout.write('x' * 1000000)"});
  EXPECT_EQ(output.length(), 4096u);
}

class ReportingThreadAction : public ActionThread {
 public:
  explicit ReportingThreadAction(wxEvtHandler* handler) : ActionThread(handler, 0) {
    action_id_ = protocol::request::kIdle;
  }
  void DoWork() override {
    worker_was_main = wxThread::IsMain();
    SetStatus(0);
    SendStatusMessage("Idle");
  }
  bool worker_was_main = true;
};

TEST(ActionTest, AThreadActionWorksOffTheGuiThreadAndReportsOnIt) {
  Listener listener;
  ReportingThreadAction action(&listener);
  action.Run();
  ASSERT_TRUE(RunUntil([&] { return listener.completions == 1; }));
  EXPECT_FALSE(action.worker_was_main);
  ASSERT_EQ(listener.messages.size(), 1u);
  EXPECT_EQ(listener.messages[0], "Idle");
  EXPECT_TRUE(listener.messages_on_gui[0]);
  EXPECT_TRUE(listener.completion_on_gui);
  EXPECT_EQ(action.GetStatus(), 0);
}

TEST(ActionTest, AThreadActionHaltedOrDeletedAfterItsWorkerEndedIsSafe) {
  Listener listener;
  {
    ReportingThreadAction action(&listener);
    action.Run();
    action.Halt();  // waits for the worker; the status it set stays
    EXPECT_EQ(action.GetStatus(), 0);
    action.Halt();
  }  // deleted with its exit event possibly still queued
  harness_test::RunFor(50);
  EXPECT_LE(listener.completions, 1);
}

// Stands for whatever a thread still runs on its way out (its thread-local
// records, the toolkit's own bookkeeping): slow, so that a worker left to
// end on its own would still be ending when its action has gone.
struct SlowThreadExit {
  ~SlowThreadExit() {
    wxMilliSleep(300);
    ended = true;
  }
  static std::atomic<bool> ended;
};
std::atomic<bool> SlowThreadExit::ended{false};

class SlowExitThreadAction : public ActionThread {
 public:
  explicit SlowExitThreadAction(wxEvtHandler* handler) : ActionThread(handler, 0) {}
  void DoWork() override {
    thread_local SlowThreadExit slow_exit;
    (void)slow_exit;
    SetStatus(0);
  }
};

// A program that ends right after an action completes must not have the
// action's thread still running while the toolkit tears its thread records
// down: deleting the action ends the thread whole.
TEST(ActionTest, ADeletedThreadActionLeavesNoThreadRunning) {
  SlowThreadExit::ended = false;
  Listener listener;
  {
    SlowExitThreadAction action(&listener);
    action.Run();
    ASSERT_TRUE(RunUntil([&] { return listener.completions == 1; }));
  }
  EXPECT_TRUE(SlowThreadExit::ended);
}

}  // namespace
