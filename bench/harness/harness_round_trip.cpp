// Median and 99th percentile, in microseconds, of a request's round trip
// through the channel and the Harness to a trivial action (checkpoint) and
// back, against the floor of a bare posted event and its posted answer on the
// same event loop. Goal: within 3x of the floor.
#include <wx/event.h>
#include <wx/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_app.h"
#include "harness/harness.h"
#include "harness/local_message.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmUp = 200;
constexpr int kRounds = 5000;

class Controller : public wxEvtHandler {
 public:
  Controller() { Bind(wxEVT_SOCKET, &Controller::OnData, this, harness::kControllerChannelId); }
  harness::LocalMessage* end = nullptr;
  int responses = 0;

 private:
  void OnData(wxSocketEvent& event) {
    harness::MessageData record;
    if (event.GetSocketEvent() == wxSOCKET_INPUT && end->Receive(&record) && record.IsResponse()) ++responses;
  }
};

// Bounces a posted event back with a posted event: two posts, as the
// request and its response are.
class Echo : public wxEvtHandler {
 public:
  Echo() {
    Bind(wxEVT_MENU, &Echo::OnPing, this, 1);
    Bind(wxEVT_MENU, &Echo::OnPong, this, 2);
  }
  int pongs = 0;

 private:
  void OnPing(wxCommandEvent&) { wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, 2)); }
  void OnPong(wxCommandEvent&) { ++pongs; }
};

double Percentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<size_t>(p * (samples.size() - 1))];
}

template <typename Start, typename Done>
std::vector<double> Measure(Start start, Done done) {
  std::vector<double> samples;
  for (int i = 0; i < kWarmUp + kRounds; ++i) {
    const auto begin = Clock::now();
    start();
    while (!done()) ToolkitSession::Pump();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
    if (i >= kWarmUp) samples.push_back(us);
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  ToolkitSession session(argc, argv);
  if (!session.ok()) return 1;

  Echo echo;
  int expected_pongs = 0;
  std::vector<double> floor = Measure(
      [&] {
        ++expected_pongs;
        wxQueueEvent(&echo, new wxCommandEvent(wxEVT_MENU, 1));
      },
      [&] { return echo.pongs == expected_pongs; });

  Controller controller;
  harness::LocalMessage controller_end(&controller, harness::kControllerChannelId);
  controller.end = &controller_end;
  auto* harness = new harness::Harness(nullptr);
  auto* harness_end = new harness::LocalMessage(harness, harness::kHarnessChannelId, &controller_end);
  harness->SetMessage(harness_end);
  harness_end->Connect();
  controller_end.Connect();
  int expected_responses = 0;
  const harness::MessageData checkpoint(4110);
  std::vector<double> trip = Measure(
      [&] {
        ++expected_responses;
        controller_end.Send(checkpoint, true);
      },
      [&] { return controller.responses == expected_responses; });
  delete harness;

  const double floor_median = Percentile(floor, 0.5), trip_median = Percentile(trip, 0.5);
  std::printf("posted event round trip (floor): median %.1f us, p99 %.1f us\n", floor_median,
              Percentile(floor, 0.99));
  std::printf("request round trip via harness:  median %.1f us, p99 %.1f us\n", trip_median,
              Percentile(trip, 0.99));
  std::printf("ratio of medians: %.2fx (goal: within 3x)\n", trip_median / floor_median);
  return 0;
}
