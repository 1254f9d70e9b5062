// The program's entry: the toolkit's standard one, with the exit status
// made plain for the scripts that start the program: 0 after a normal end,
// 1 when start-up refused to run (a missing installation, a rejected
// command line, another instance running, ...).

#include <wx/app.h>
#include <wx/init.h>

#include "app/stand_alone_app.h"

int main(int argc, char** argv) {
  wxApp::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Vantrel25");
  wxApp::SetInstance(new app::StandAloneApp);
  return wxEntry(argc, argv) == 0 ? 0 : 1;
}
