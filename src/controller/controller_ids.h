#pragma once
// The numbers the run controller shares with its states, its dialogs and its
// owner: state ids (what the owner is told), transition targets (what states
// ask for), and the fixed ids of its timers, events and dialog results.

#include "ui/dialog_results.h"

namespace controller {

// State ids, as a StateChangedEvent carries them. The done and cancel states
// share one id, so a move between the two is never carried out.
constexpr int kReadyStateId = 0x10000001;
constexpr int kConnectedStateId = 0x10000002;
constexpr int kVerifyConfigStateId = 0x10000003;
constexpr int kReconnectStateId = 0x10000004;
constexpr int kRunningStateId = 0x10000005;
constexpr int kBatteryStateId = 0x10000006;
constexpr int kErrorStateId = 0x10000007;
constexpr int kDoneStateId = 0x10000009;
constexpr int kCancelStateId = 0x10000009;

// Transition targets: the keys of the state table, and "stay".
constexpr int kStay = 0x20000001;
constexpr int kToReady = 0x20000002;
constexpr int kToConnected = 0x20000003;
constexpr int kToVerifyConfig = 0x20000004;
constexpr int kToRunning = 0x20000005;
constexpr int kToBattery = 0x20000006;
constexpr int kToReconnect = 0x20000007;
constexpr int kToDone = 0x20000008;
constexpr int kToCancel = 0x20000009;
constexpr int kToError = 0x2000000b;

// Timers owned by the controller (their events reach it with these ids).
constexpr int kStateTimerId = 2001;
constexpr int kBatteryTimerId = 3001;
constexpr int kShutdownTimerId = 4001;
// The command event a modeless controller window queues when it closes.
constexpr int kDialogExitId = ui::kDialogExitId;

// Dialog and window results: the user-interface layer's answers.
constexpr int kResultContinue = ui::kResultContinue;
constexpr int kResultCancel = ui::kResultCancel;
constexpr int kResultAbort = ui::kResultAbort;

// Results of a run, as the ControllerDoneEvent's id.
constexpr int kRunCompleted = 1;
constexpr int kRunCancelled = 2;
// The run reached its end but the database did not keep it (a full disk):
// the run stays as the database holds it, for the next start to end.
constexpr int kRunEndNotStored = 3;

}  // namespace controller
