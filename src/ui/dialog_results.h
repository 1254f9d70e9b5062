#pragma once
// What the program's dialogs answer, and the command event a modeless
// dialog queues for its owner when it closes. The run controller takes
// these as its own dialog results.

namespace ui {

constexpr int kResultContinue = 5100;
constexpr int kResultCancel = 5101;
// Ended from outside (the owner's wait ended elsewhere).
constexpr int kResultAbort = 5115;

// The command event a modeless dialog queues when it closes.
constexpr int kDialogExitId = 4003;

}  // namespace ui
