#pragma once
// Every request of the run controller is carried out by one Action. The
// Harness gets it from ActionFactory::Create (which has it read its request),
// runs it, hears of its completion through a posted command event on the GUI
// thread, has it write its response, lets it do its follow-up work and
// deletes it. An action lives for exactly one request.
//
// Status: -1 until the work decides it, then 0 for success or a status code
// (or a workload script's exit code). A status above 0 travels with
// "errormessage", empty when the action set no text.

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/texts/message_codes.h"
#include "platform/status.h"
#include "protocol/message_data.h"
#include "protocol/status_event.h"

namespace harness {

// Status codes the framework itself uses.
constexpr int kStatusNotSet = core::status::kNotSet;
constexpr int kStatusCancelled = core::status::kCancelled;

// Timer id of the status dots.
constexpr int kStatusDotsTimerId = 5430;

class Action : public wxEvtHandler {
 public:
  // `handler` hears the status reports and the completion; not owned, may be
  // null. The completion is a menu-command event with `completion_id` as its
  // id and the action id as its integer.
  Action(wxEvtHandler* handler, int completion_id);
  ~Action() override;
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  virtual void ReadRequest(const protocol::MessageData& request);
  // "status", and "errormessage" when the status is above 0. Concrete
  // actions add their results after calling this.
  virtual void WriteResponse(protocol::MessageData* response);
  virtual void Run() = 0;
  // Stops the work; an unset status becomes kStatusCancelled, a set one stays.
  virtual void Halt() = 0;
  // Follow-up work after the response has been sent, with the channel
  // closed: reboot, off and sleep must answer before the machine goes down.
  // A failure here is only logged; the response has gone already.
  virtual void PostWork();
  virtual void DoWork() = 0;
  // Unblocks input and posts the completion to the handler.
  virtual void NotifyDone();

  int GetId() const { return action_id_; }
  int GetStatus() const { return status_; }
  // Sets the status alone: success, or a failure that travels without a
  // text (a script's exit code, a halt, a refused clock).
  void SetStatus(int status) { status_ = status; }
  wxString GetErrorMessage() const;
  // The one way to fail with a text: the status and, with it, the code's
  // text from the status texts (empty when the code has none) or the text
  // given. Either thread; does not complete the action.
  void Fail(int status);
  void Fail(int status, const wxString& message);

  // The Harness marks each action it starts with a ticket of its own and
  // accepts a completion only when it carries the running action's ticket,
  // so a late or repeated completion cannot answer a later request. The
  // completion event carries it as its extra long.
  void SetCompletionTicket(long ticket) { completion_ticket_ = ticket; }
  long GetCompletionTicket() const { return completion_ticket_; }

  // Status reports: each builds a StatusEvent with one field set and hands
  // it to the handler. On the GUI thread the handler has processed it when
  // the call returns; from a worker thread it is posted to the GUI thread.
  void SendStatusMessage(const wxString& message);
  void SendProgress(int progress);
  void SendScenario(const wxString& scenario);
  void SendBatteryEvent(double percent, bool plugged);

  // Runs a command (an argument vector, never a shell) and answers what it
  // wrote to standard output, at most 4096 bytes of it; the empty text when
  // it could not be started. Waits without a time limit.
  static wxString ExecuteCmd(const std::vector<std::string>& argv);
  // Sleeps the calling thread for `seconds` of the system clock.
  static void SleepSeconds(int seconds);

 protected:
  // Keyboard and mouse input blocking around undisturbed work.
  static void SetInputBlocked(bool blocked);
  // A machine-power request that came back: the error "<tag>: <text>" as
  // the run log knows it, then the reason at verbose level.
  static void LogPowerFailure(const char* tag, const char* text, const platform::Status& reason);

  // Status dots: CreateStatusTimer in the constructor, then
  // StartStatusDots(first delay) once; each tick sends the base text with
  // 0, 1, 2, 3 dots in turn, every 500 ms after the first.
  void CreateStatusTimer();
  void StartStatusDots(int first_delay_ms);
  void SetDotsBaseText(const wxString& text);

  int action_id_ = 0;

 private:
  void DeliverStatus(protocol::StatusEvent& event);
  void OnStatusTimer(wxTimerEvent& event);

  wxEvtHandler* handler_;
  int completion_id_;
  std::atomic<int> status_{kStatusNotSet};
  // Guards error_message_: a worker's DoWork may fail while the GUI thread
  // writes the response.
  mutable std::mutex error_lock_;
  wxString error_message_;
  long completion_ticket_ = 0;

  std::unique_ptr<wxTimer> status_timer_;
  bool status_timer_one_shot_ = false;
  // Guards dots_base_text_ and dots_counter_: an action's worker may change
  // the text while the GUI thread's timer sends it.
  std::mutex status_lock_;
  int dots_counter_ = 0;
  wxString dots_base_text_;
};

// Runs DoWork and then completes, on the caller's thread. Actions with work
// in flight override Run and complete when the work ends.
class ActionNormal : public Action {
 public:
  using Action::Action;
  void Run() override;
  void Halt() override;
  bool IsHalted() const { return halted_; }

 private:
  bool halted_ = false;
};

class ThreadRunner;

// Runs DoWork on a worker thread (ThreadRunner); the completion comes back
// to the GUI thread through the worker's exit event.
class ActionThread : public Action {
 public:
  ActionThread(wxEvtHandler* handler, int completion_id);
  // Waits for a worker still inside DoWork, then joins its thread.
  ~ActionThread() override;
  void Run() override;
  // The worker is not stopped half way: Halt waits for DoWork to return.
  void Halt() override;

  // Shared by the action and its worker so that neither outlives the other's
  // knowledge of it: the worker posts its exit only to a live action.
  struct WorkerLink;

 private:
  void OnWorkerExit(wxCommandEvent& event);
  void WaitForWorker();

  std::shared_ptr<WorkerLink> worker_;
  // Joined before it is freed: a thread that still ends on its own while
  // the program shuts down can touch the toolkit's thread records after
  // they are gone.
  std::unique_ptr<ThreadRunner> runner_;
};

}  // namespace harness
