#include "app/widgets/about_dialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/widgets/icon_resources.h"
#include "app/widgets/image_panel.h"
#include "app/widgets/widget_texts.h"
#include "core/tables/benchmark.h"
#include "platform/text.h"
#include "ui/resources.h"

namespace app {
namespace {

constexpr int kWidth = 688;
constexpr int kHeight = 560;
constexpr int kPictureHeight = 385;
constexpr int kLineHeight = 15;

wxString BenchmarkValue(const char* key) { return platform::FromUtf8(core::Benchmark::GetValue(key)); }

wxStaticText* Line(wxWindow* parent, const wxString& text) {
  auto* line = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxSize(kWidth, kLineHeight),
                                wxALIGN_CENTRE_HORIZONTAL, "staticText");
  line->SetForegroundColour(wxColour(0, 0, 0));
  return line;
}

wxBoxSizer* Row(wxWindow* line) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(line, 1, wxEXPAND | wxALL, 2);
  return row;
}

}  // namespace

AboutDialog::AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
  ui::Resources::RegisterImageHandlers();
  SetSizeHints(kWidth, kHeight, kWidth, kHeight);
  SetForegroundColour(wxColour(255, 255, 255));
  SetBackgroundColour(wxColour(255, 255, 255));
  const wxIcon icon = LoadIconResource(kProgramIconResource);
  if (icon.IsOk()) SetIcon(icon);

  auto* picture = new wxImagePanel(this, wxID_ANY, platform::FromUtf8(ui::Resources::PicturePath("ZelkoMembers.png")),
                                   wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  picture->SetSize(kWidth, kPictureHeight);

  auto* picture_column = new wxBoxSizer(wxVERTICAL);
  picture_column->Add(picture, 1, wxEXPAND | wxALL, 5);
  auto* text_column = new wxBoxSizer(wxVERTICAL);
  text_column->AddSpacer(10);
  text_column->Add(Row(Line(this, VersionLine())));
  text_column->Add(Row(Line(this, RightsLine())));
  text_column->AddSpacer(15);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(picture_column);
  outer->Add(text_column);
  SetSizer(outer);
  // The sizer's own hints would ask for the picture plus its borders, wider
  // than the fixed 688 x 560 above, which the toolkit refuses (a minimum
  // above the maximum); the box keeps its fixed size and is laid out in it.
  const wxSize fitting = outer->ComputeFittingWindowSize(this);
  if (fitting.x <= kWidth && fitting.y <= kHeight) {
    outer->SetSizeHints(this);
  } else {
    SetSize(kWidth, kHeight);
    Layout();
  }
}

AboutDialog::~AboutDialog() = default;

wxString AboutDialog::VersionLine() {
  return wxString::Format("%s %s %s", BenchmarkValue("benchmark_name"), TranslateForUi("Version"),
                          BenchmarkValue("version"));
}

wxString AboutDialog::RightsLine() {
  return wxString::Format("%s %s. %s", TranslateForUi("Copyright"), BenchmarkValue("company"),
                          TranslateForUi("All rights reserved."));
}

}  // namespace app
