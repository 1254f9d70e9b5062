// bench_bare_frame <title>
// The floor of the start-up benchmark: the least a toolkit GUI program does
// to show a window: the toolkit's entry, one frame with the given title,
// shown, and the main loop.
#include <wx/app.h>
#include <wx/frame.h>

class BareApp : public wxApp {
 public:
  bool OnInit() override {
    if (argc < 2) return false;
    auto* frame = new wxFrame(nullptr, wxID_ANY, argv[1], wxDefaultPosition, wxSize(1024, 650));
    frame->Show();
    return true;
  }
};

wxIMPLEMENT_APP(BareApp);
