/*
 * The controller gets timers and windows it owns, while the test keeps a shared record of each, so
 * state can still be read after the controller has destroyed the object. Calls from the controller
 * only change these records. Fire and Press carry events the other way: Fire runs the handler
 * before it returns, Press queues an event for a later turn of the event loop. Countdown dialogs
 * are plain calls that log their texts, take the next scripted answer and return its result, so
 * answers must be queued before the dialog comes up.
 */
#pragma once
// The controller's environment under the test's hand: timers fire when the
// test says, dialogs answer what the test scripted (after running whatever
// the test wants to happen while they are up), batch files are only noted.

#include <wx/timer.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controller/controller_environment.h"
#include "controller/controller_ids.h"

namespace controller_test {

using controller::CountdownTexts;

class TestEnvironment : public controller::ControllerEnvironment {
 public:
  struct TimerRecord {
    wxEvtHandler* owner = nullptr;
    int id = 0;
    int ms = 0;
    bool running = false;
    bool alive = true;
  };

  class Timer : public controller::OneShotTimer {
   public:
    explicit Timer(std::shared_ptr<TimerRecord> record) : record_(std::move(record)) {}
    // A timer destroyed while running must not be found by RunningTimer, or Fire would deliver an
    // event for it.
    ~Timer() override {
      record_->running = false;
      record_->alive = false;
    }
    // Starting again while running just replaces the interval; no time passes here.
    void Start(int ms) override {
      record_->ms = ms;
      record_->running = true;
    }
    void Stop() override { record_->running = false; }
    bool IsRunning() const override { return record_->running; }

   private:
    std::shared_ptr<TimerRecord> record_;
  };

  // The unplug and verification windows, as records the test reads and
  // whose buttons it presses.
  struct WindowRecord {
    wxEvtHandler* handler = nullptr;
    std::string title;
    std::string message;
    bool shown = false;
    bool alive = true;
    int result = controller::kResultContinue;
    std::map<std::string, std::pair<int, std::string>> rows;  // title: status, description
    int summaries = 0;
    bool battery_note = false;
    // Presses a button: the result, then the command event, as the window
    // does.
    void Press(int button_result) {
      // Stored before the event is queued, so that a handler calling GetResult finds this button's
      // result.
      result = button_result;
      // wxQueueEvent takes ownership of the event and returns before the handler runs, so the test
      // has to let events be processed before it looks at the effect.
      wxQueueEvent(handler, new wxCommandEvent(wxEVT_MENU, controller::kDialogExitId));
    }
  };

  class Window : public controller::VerifyView {
   public:
    explicit Window(std::shared_ptr<WindowRecord> record) : record_(std::move(record)) {}
    ~Window() override { record_->alive = false; }
    void Show() override { record_->shown = true; }
    bool IsShown() const override { return record_->shown; }
    // Takes the same path as a pressed button; the window stays shown until Close.
    void RequestClose(int result) override { record_->Press(result); }
    int GetResult() const override { return record_->result; }
    void Close() override { record_->shown = false; }
    void AddItem(const std::string& title, int status, const std::string& description) override {
      // Rows are keyed by title: adding a title again replaces its status and description.
      record_->rows[title] = {status, description};
    }
    void RemoveItem(const std::string& title) override { record_->rows.erase(title); }
    void RefreshList() override {}
    void UpdateSummary() override { ++record_->summaries; }
    void ShowBatteryRunNote(bool battery_run) override { record_->battery_note = battery_run; }

   private:
    std::shared_ptr<WindowRecord> record_;
  };

  std::unique_ptr<controller::ModelessDialog> CreateWaitDialog(wxEvtHandler* handler, const std::string& title,
                                                               const std::string& message) override {
    auto record = std::make_shared<WindowRecord>();
    record->handler = handler;
    record->title = title;
    record->message = message;
    windows.push_back(record);
    return std::make_unique<Window>(record);
  }
  std::unique_ptr<controller::VerifyView> CreateVerifyDialog(wxEvtHandler* handler,
                                                             const std::string& title) override {
    auto record = std::make_shared<WindowRecord>();
    record->handler = handler;
    record->title = title;
    windows.push_back(record);
    return std::make_unique<Window>(record);
  }
  std::vector<std::shared_ptr<WindowRecord>> windows;

  // A dialog's scripted answer, with what happens while it is up.
  struct DialogAnswer {
    int result = controller::kResultContinue;
    std::function<void()> while_shown;
  };

  std::unique_ptr<controller::OneShotTimer> CreateTimer(wxEvtHandler* owner, int id) override {
    auto record = std::make_shared<TimerRecord>();
    record->owner = owner;
    record->id = id;
    timers.push_back(record);
    return std::make_unique<Timer>(record);
  }

  // The newest running timer with the id; null when none runs.
  TimerRecord* RunningTimer(int id) {
    // Searched from the back because an id can have several records, one for each timer created
    // with it.
    for (auto it = timers.rbegin(); it != timers.rend(); ++it) {
      if ((*it)->id == id && (*it)->running) return it->get();
    }
    return nullptr;
  }
  // Fires the newest running timer with the id; false when none runs.
  bool Fire(int id) {
    TimerRecord* timer = RunningTimer(id);
    if (timer == nullptr) return false;
    // Cleared before the event goes out, so a handler that starts the timer again leaves it
    // running.
    timer->running = false;
    // Never started: it only gives the event its id and source.
    wxTimer source(timer->owner, id);
    wxTimerEvent event(source);
    timer->owner->ProcessEvent(event);
    return true;
  }
  int LiveTimers() const {
    int live = 0;
    for (const auto& timer : timers) live += timer->alive && timer->running ? 1 : 0;
    return live;
  }

  int ShowRetryDialog(const CountdownTexts& texts) override { return Show("retry", texts); }
  int ShowFatalErrorDialog(const CountdownTexts& texts) override { return Show("fatal", texts); }
  int ShowSystemInformationPrompt(const CountdownTexts& texts) override { return Show("sysinfo", texts); }
  void AbortRetryDialog() override {
    // Counts only while a retry dialog is up, which means from its while_shown; at other times the
    // call is ignored.
    if (retry_shown_) aborted_ = true;
  }

  int RunBatchFile(const std::string& path) override {
    batch_files.push_back(path);
    return 0;
  }
  void GetScreenSize(int* width, int* height) override {
    *width = 1920;
    *height = 1080;
  }

  std::map<std::string, std::deque<DialogAnswer>> answers;  // by dialog kind
  std::vector<std::pair<std::string, CountdownTexts>> shown;
  std::vector<std::string> batch_files;

 private:
  int Show(const std::string& kind, const CountdownTexts& texts) {
    shown.emplace_back(kind, texts);
    DialogAnswer answer;
    auto& queue = answers[kind];
    // With nothing queued for this kind, the default answer stands: kResultContinue at once.
    if (!queue.empty()) {
      answer = queue.front();
      queue.pop_front();
    }
    retry_shown_ = kind == "retry";
    aborted_ = false;
    if (answer.while_shown) answer.while_shown();
    retry_shown_ = false;
    // An abort wins over the script: an answer of kResultContinue whose while_shown calls
    // AbortRetryDialog returns kResultAbort.
    return aborted_ ? controller::kResultAbort : answer.result;
  }

  bool retry_shown_ = false;
  bool aborted_ = false;

 public:
  // Records are only added, so pointers from RunningTimer stay valid as the list grows.
  std::vector<std::shared_ptr<TimerRecord>> timers;
};

}  // namespace controller_test
