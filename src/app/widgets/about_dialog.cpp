#include "app/widgets/about_dialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/widgets/icon_resources.h"
#include "app/widgets/image_panel.h"
#include "app/widgets/widget_texts.h"
#include "core/tables/benchmark.h"
#include "platform/text.h"
#include "ui/keyboard_focus.h"
#include "ui/resources.h"

namespace app {
namespace {

constexpr int kWidth = 688;
constexpr int kHeight = 560;
constexpr int kPictureHeight = 385;

wxString BenchmarkValue(const char* key) { return platform::FromUtf8(core::Benchmark::GetValue(key)); }

wxStaticText* Line(wxWindow* parent, const wxString& text) {
  // As high as the dialog's font needs: a fixed line height would cut the
  // text in a larger font.
  auto* line = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxSize(kWidth, -1),
                                wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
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
  // Its size is the sizer's minimum too, so the whole picture shows.
  picture->SetSize(kWidth, kPictureHeight);
  picture->SetMinSize(wxSize(kWidth, kPictureHeight));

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
  // The contents decide the size: the picture with its border is a little
  // wider than the first hints, which these replace (the old maximum would
  // stand below the new minimum).
  SetMaxSize(wxDefaultSize);
  outer->SetSizeHints(this);
  // The box has no button, and without a window manager no caption either:
  // Escape is the one way out everywhere, as in the program's other dialogs.
  Bind(wxEVT_CHAR_HOOK, &AboutDialog::OnCharHook, this);
  ui::TakeKeyboardWhenShown(this);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_ESCAPE) {
    event.Skip();
    return;
  }
  if (IsModal()) {
    EndModal(wxID_CANCEL);
  } else {
    Close();
  }
}

wxString AboutDialog::VersionLine() {
  return wxString::Format("%s %s %s", BenchmarkValue("benchmark_name"), TranslateForUi("Version"),
                          BenchmarkValue("version"));
}

wxString AboutDialog::RightsLine() {
  return wxString::Format("%s %s. %s", TranslateForUi("Copyright"), BenchmarkValue("company"),
                          TranslateForUi("All rights reserved."));
}

}  // namespace app
