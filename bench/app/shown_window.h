#pragma once
// Waits on the X display for a top-level window of a given title to be
// shown (mapped and viewable), the moment a person sees a program start.

#include <string>

namespace bench {

// True when such a window appeared within `timeout_seconds`.
bool WaitForShownWindow(const std::string& title, double timeout_seconds);

// True when no window of that title is shown now.
bool NoShownWindow(const std::string& title);

}  // namespace bench
