// The program's entry: the toolkit's standard one, with the exit status
// made plain for the scripts that start the program (the usage text says
// it too): 0 after an end without error, 1 when start-up refused to run (a
// missing installation, a rejected command line, another instance
// running, ...), 2 when the run ended with an error on its project.

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line_options.h"
#include "app/command_line_scan.h"
#include "app/stand_alone_app.h"

int main(int argc, char** argv) {
  // The toolkit would turn such an argument into an empty value.
  std::string reason;
  if (!app::ArgumentsAreUtf8(std::vector<std::string>(argv, argv + argc), &reason)) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return app::kExitRefused;
  }
  wxApp::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Vantrel25");
  wxApp::SetInstance(new app::StandAloneApp);
  const int status = wxEntry(argc, argv);
  if (status == app::kExitNormal || status == app::kExitRunFailed) return status;
  return app::kExitRefused;
}
