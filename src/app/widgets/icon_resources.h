#pragma once
// The program's icon resources, read from the installation's pictures:
// "ZELKO_ICON" (the program's icon) and "ZELKO_RUN_ICON" (the icon during a
// run), in "%BENCHMARK_DIR%/Images".

#include <wx/icon.h>

#include <string>

namespace app {

constexpr const char* kProgramIconResource = "ZELKO_ICON";
constexpr const char* kRunIconResource = "ZELKO_RUN_ICON";

// The icon of that resource name at its own size; an invalid icon for an
// unknown name or a missing or unreadable picture (no message).
wxIcon LoadIconResource(const std::string& name);

}  // namespace app
