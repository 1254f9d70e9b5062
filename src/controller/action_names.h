#pragma once
// The run plan's vocabulary: each action name a plan row may hold and the
// request number it becomes. Compared exactly (case and whole text).

#include <string>

namespace controller {

// The request number of an action name; 0 for any other text (markers
// included). The three scenario names map to their own numbers, which never
// travel: the running state sends them as the scenario request.
int LookupActionMessageId(const std::string& name);

}  // namespace controller

