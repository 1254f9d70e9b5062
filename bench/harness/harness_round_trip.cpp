// Round trip of a request from the controller's end of the channel through
// the Harness to a trivial action (checkpoint) and its response back, against
// two floors on the same event loop:
//   the bare channel: the same endpoints with a bare echo behind the far end
//   the bare loop:    a posted event answered by a posted event
// Every round trip checks that the answer is the response to its request with
// status 0. Goal (release build): within 2x of the bare channel.
#include <wx/event.h>
#include <wx/socket.h>

#include <cstdio>
#include <string>

#include "bench_app.h"
#include "command_line.h"
#include "interleaved_runs.h"
#include "protocol/request_types.h"

namespace {

constexpr const char* kUsage =
    "usage: harness_round_trip\n"
    "  Times a request's round trip through the channel and the Harness against the\n"
    "  bare channel and bare posted events; checks every answer.\n"
    "  Needs a display (xvfb-run); scripts/bench runs it from the release build.\n";

constexpr int kRoundTrips = 2000;  // per run

// The far end of the bare channel: answers each request with its response.
class ChannelEcho : public wxEvtHandler {
 public:
  explicit ChannelEcho(protocol::LocalMessage* controller_end)
      : end_(this, protocol::channel::kHarness, controller_end) {
    Bind(wxEVT_SOCKET, &ChannelEcho::OnData, this, protocol::channel::kHarness);
    end_.Connect();
  }

 private:
  void OnData(wxSocketEvent&) {
    protocol::MessageData request;
    while (end_.Receive(&request)) {
      protocol::MessageData response(protocol::MessageData::RequestToResponse(request.GetType()));
      response.SetInt("status", 0);
      end_.Send(response, true);
    }
  }
  protocol::LocalMessage end_;
};

// Bounces a posted event back with a posted event: two posts, as the
// request and its response are.
class LoopEcho : public wxEvtHandler {
 public:
  LoopEcho() {
    Bind(wxEVT_MENU, &LoopEcho::OnPing, this, 1);
    Bind(wxEVT_MENU, &LoopEcho::OnPong, this, 2);
  }
  int pongs = 0;

 private:
  void OnPing(wxCommandEvent&) { wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, 2)); }
  void OnPong(wxCommandEvent&) { ++pongs; }
};

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  ToolkitSession session(argc, argv);
  bench::Check(session.ok(), "the toolkit did not start");

  ResponseCounter controller;
  const protocol::MessageData checkpoint(protocol::request::kCheckpoint);
  harness::HarnessConnection connected = harness::ConnectNewHarness(&controller);
  protocol::LocalMessage bare_controller_end(&controller, protocol::channel::kController);
  ChannelEcho echo(&bare_controller_end);
  bare_controller_end.Connect();
  LoopEcho loop;

  const bench::Run through_harness = [&] {
    return RoundTrips(&controller, connected.controller_end.get(), checkpoint, kRoundTrips);
  };
  std::printf("%d round trips per run, %d pairs after one warm-up pair; times per round trip\n", kRoundTrips,
              bench::kPairs);
  bench::Pairs channel = bench::Interleave(
      through_harness, [&] { return RoundTrips(&controller, &bare_controller_end, checkpoint, kRoundTrips); });
  bench::ReportRatio("via Harness vs bare channel", channel, 2.0, "us", 1e6 / kRoundTrips);
  bench::Pairs posted = bench::Interleave(through_harness, [&] {
    loop.pongs = 0;
    return bench::WallSeconds([&] {
      for (int i = 1; i <= kRoundTrips; ++i) {
        wxQueueEvent(&loop, new wxCommandEvent(wxEVT_MENU, 1));
        while (loop.pongs < i) ToolkitSession::Pump();
      }
    });
  });
  bench::ReportRatio("via Harness vs bare posted events", posted, 2.0, "us", 1e6 / kRoundTrips);
  return 0;
}
