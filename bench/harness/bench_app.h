#pragma once
// Starts the toolkit for a benchmark and keeps one event loop active; and
// the controller's side of a bare round trip through the channel: requests
// sent one at a time, each answer counted and checked.

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "harness/harness_connection.h"
#include "interleaved_runs.h"
#include "protocol/message.h"

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

class ToolkitSession {
 public:
  ToolkitSession(int argc, char** argv) {
    wxApp::SetInstance(new BenchApp);
    ok_ = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    if (!ok_) {
      std::fprintf(stderr, "the toolkit did not start (no display? run under xvfb-run)\n");
      return;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::SetLogLevel(wxLOG_Warning);  // the harness logs every action
    loop_ = std::make_unique<wxGUIEventLoop>();
    activator_ = std::make_unique<wxEventLoopActivator>(loop_.get());
  }
  ~ToolkitSession() {
    activator_.reset();
    loop_.reset();
    if (ok_) {
      wxTheApp->OnExit();
      wxEntryCleanup();
    }
  }
  bool ok() const { return ok_; }

  // One pass of the loop: posted events first, then the display's.
  static void Pump() {
    wxTheApp->ProcessPendingEvents();
    wxEventLoopBase::GetActive()->DispatchTimeout(0);
  }

 private:
  bool ok_ = false;
  std::unique_ptr<wxGUIEventLoop> loop_;
  std::unique_ptr<wxEventLoopActivator> activator_;
};

// The controller's side of a bare round trip: counts the responses to the
// request type it waits for and checks that each has status 0. Log and
// status records of the action are passed over.
class ResponseCounter : public wxEvtHandler {
 public:
  ResponseCounter() { Bind(wxEVT_SOCKET, &ResponseCounter::OnData, this, protocol::channel::kController); }
  protocol::LocalMessage* end = nullptr;
  int request_type = 0;
  int responses = 0;

 private:
  void OnData(wxSocketEvent& event) {
    protocol::MessageData record;
    if (event.GetSocketEvent() != wxSOCKET_INPUT) return;
    while (end->Receive(&record)) {
      if (!record.IsResponse()) continue;
      int status = -1;
      bench::Check(record.IsResponseTo(request_type) && record.GetInt("status", &status) && status == 0,
                   "the answer is not a successful response to " + std::to_string(request_type) + " (type " +
                       std::to_string(record.GetType()) + ", status " + std::to_string(status) + ")");
      ++responses;
    }
  }
};

// Seconds for `count` requests sent through `end`, one at a time, each
// waited for; `counter` must be the handler of `end`'s events. An answer
// that does not come within a minute ends the benchmark.
inline double RoundTrips(ResponseCounter* counter, protocol::LocalMessage* end, const protocol::MessageData& request,
                         int count) {
  counter->end = end;
  counter->request_type = request.GetType();
  counter->responses = 0;
  return bench::WallSeconds([&] {
    for (int i = 1; i <= count; ++i) {
      bench::Check(end->Send(request, true), "the request could not be sent");
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (counter->responses < i) {
        bench::Check(std::chrono::steady_clock::now() < deadline, "no answer to a request within a minute");
        ToolkitSession::Pump();
      }
    }
  });
}
