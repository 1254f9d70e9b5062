#pragma once
// Small helpers every state uses: the current project, recording a failure
// on it, and sending a request over the controller's channel.

#include <string>

#include "controller/icontroller.h"
#include "protocol/message_data.h"

namespace core {
struct RunState;
}

namespace controller {

// The run state, read again once when the disk refuses the read: a passing
// fault costs nothing. False when it cannot be read.
bool ReadRunState(core::RunState* run);

// The run state's project (read again once when the disk refuses the read);
// -1 when it cannot be read.
int CurrentProjectId();

// Records a failure (code and text) on the current project.
void RecordError(int code, const std::string& text = std::string());

// Records the user's stop (2012) with its text on the current project.
void RecordUserStop();

// "<company> <benchmark name> <version>", the title of the state's windows.
std::string BenchmarkTitle();

// An English text in the user-interface language.
std::string Translated(const std::string& english);

// Sends the record posted over the controller's channel; false when it
// cannot be sent (no channel, not connected).
bool SendRequest(IController* controller, const protocol::MessageData& record);

}  // namespace controller
