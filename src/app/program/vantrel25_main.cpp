// The program's entry: the toolkit's standard one, with the exit status
// made plain for the scripts that start the program (the usage text says
// it too): 0 after an end without error (and after printing the usage asked
// for), 1 when start-up refused to run (no display, a missing installation,
// a rejected command line, another instance running, ...), 2 when the run
// ended with an error on its project.

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line_options.h"
#include "app/command_line_scan.h"
#include "app/stand_alone_app.h"
#include "platform/screen.h"

namespace {

constexpr const char* kProgram = "Vantrel25";

// The toolkit ends the process with a trap when it cannot open a display:
// the reason is said here first, in words.
void SayWhyNoDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "%s: no display could be opened: DISPLAY is not set\n", kProgram);
  } else {
    std::fprintf(stderr, "%s: no display could be opened: cannot reach the display \"%s\"\n", kProgram, display);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  // The toolkit would turn such an argument into an empty value.
  std::string reason;
  if (!app::ArgumentsAreUtf8(arguments, &reason)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, reason.c_str());
    return app::kExitRefused;
  }
  // Asked for, the usage needs no display.
  if (app::CommandLineOptions::AsksForHelp(arguments)) {
    app::CommandLineOptions::PrintHelp(arguments);
    return app::kExitNormal;
  }
  // A wrong call is told at once, before anything is opened or shown.
  if (!app::CommandLineOptions::CheckArguments(arguments)) return app::kExitRefused;
  // Held until the program ends, so the toolkit never connects to a server
  // resetting after this check's connection was its last client.
  const platform::HeldDisplayConnection display;
  if (!display.connected()) {
    SayWhyNoDisplay();
    return app::kExitRefused;
  }
  wxApp::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, kProgram);
  wxApp::SetInstance(new app::StandAloneApp);
  const int status = wxEntry(argc, argv);
  if (status == app::kExitNormal || status == app::kExitRunFailed) return status;
  return app::kExitRefused;
}
