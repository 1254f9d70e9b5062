/*
 * Polls for the harness with one-shot timers: Enter arms the first wait, and each ProcessTimer
 * call makes one attempt, then goes on to the connected state or arms the next wait.
 */
#include "controller/reconnect_state.h"

#include <wx/log.h>

#include "controller/controller_ids.h"
#include "controller/state_support.h"
#include "core/tables/settings.h"
#include "core/texts/message_codes.h"

namespace controller {

namespace {

constexpr int kFirstWaitMs = 60000;
constexpr int kFirstWaitNoRebootMs = 5000;
constexpr int kRetryWaitMs = 1000;

}  // namespace

ReconnectState::ReconnectState(IController* controller) : IState(controller, "Reconnect state", kReconnectStateId) {}

void ReconnectState::StartTimer(int ms) {
  timer_ = controller_->Environment().CreateTimer(controller_, kStateTimerId);
  timer_->Start(ms);
}

int ReconnectState::Enter() {
  wxLogStatus("%s: Entering state", "ReconnectState::Enter");
  timer_.reset();
  // Each entry gets the full number of attempts, whatever an earlier wait used up.
  attempts_ = 0;
  StartTimer(core::Settings::GetBool("no_reboot", CurrentProjectId()) ? kFirstWaitNoRebootMs : kFirstWaitMs);
  return kStay;
}

int ReconnectState::ProcessTimer() {
  static const char* const kTag = "ReconnectState::ProcessTimer";
  wxLogVerbose("%s: attempt to reconnect to the harness", kTag);
  // The 200th failure still arms a timer and the call after it gives up, about 200 seconds after
  // the first attempt plus the time the attempts take.
  if (attempts_ < kMaxAttempts) {
    timer_.reset();
    ++attempts_;
    if (controller_->Reconnect()) {
      wxLogVerbose("%s: re-established connection to the harness", kTag);
      return kToConnected;
    }
    wxLogVerbose("%s: unable to reconnect, try again", kTag);
    StartTimer(kRetryWaitMs);
    return kStay;
  }
  wxLogError("%s: could not reconnect to harness after %d tries", kTag, kMaxAttempts);
  RecordError(core::status::kReconnectFailed);
  return kToError;
}

}  // namespace controller
