#include "platform/stop_requests.h"

#include <atomic>

namespace platform {
namespace {
// One per process, as the signals are.
std::atomic<bool> stop_requested{false};
}  // namespace

void NoteStopRequest() { stop_requested.store(true); }

bool StopRequested() { return stop_requested.load(); }

}  // namespace platform
