// bench_bare_frame <title>
// The floor of the start-up benchmark: the least a toolkit GUI program does
// to show a window: the toolkit's entry, one frame with the given title,
// shown, and the main loop.
#include <wx/app.h>
#include <wx/frame.h>

#include "command_line.h"

namespace {

constexpr const char* kUsage =
    "usage: bench_bare_frame <title>\n"
    "  Shows one toolkit frame with the title until it is ended: the floor that\n"
    "  startup_bench and peak_memory start. Needs a display (xvfb-run).\n";

}  // namespace

class BareApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, argv[1], wxDefaultPosition, wxSize(1024, 650));
    frame->Show();
    return true;
  }
};

wxIMPLEMENT_APP_NO_MAIN(BareApp);

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage, 1, 1);
  return wxEntry(argc, argv);
}
