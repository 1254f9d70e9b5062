#pragma once
// Opens a file or a web address with the desktop's program for it, through
// xdg-open (the one program of a desktop that knows which viewer opens
// what), and tells the user in a message box when no viewer could be
// started: xdg-open missing, no program for that kind of file, or the
// program failing. GUI thread only.
//
// xdg-open may run the viewer in the foreground, so its verdict arrives
// when it ends; the start owns the child until then and reports on the GUI
// thread. Boxes go through app::Prompter, so tests answer them.

#include <string>

namespace app {

// Starts the opener for `file_or_address` (one argument, never through a
// shell). False, after the box, when the opener itself cannot be started;
// true otherwise, a later failure being reported in a box when it comes.
bool StartViewer(const std::string& file_or_address);

// What the user is told when the opener ended with `exit_status` (xdg-open's
// documented codes) for a file or a web address; empty for a success.
std::string ViewerFailureReason(int exit_status, bool web_address = false);
// An http or https address rather than a file.
bool IsWebAddress(const std::string& file_or_address);

}  // namespace app
