#pragma once
// Whether the user has asked the program to stop by a signal (SIGTERM,
// SIGINT, SIGHUP), once the program has taken notice of it. A step that
// would end the process (the power loss of a reboot) asks first, so that
// the stop wins over it.

namespace platform {

// Called where the program takes notice of a stop signal.
void NoteStopRequest();

bool StopRequested();

}  // namespace platform
