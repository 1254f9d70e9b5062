#include "app/windows/stand_alone_frame.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>

#include <memory>
#include <string>
#include <vector>

#include "app/prompter.h"
#include "app/widgets/about_dialog.h"
#include "app/widgets/icon_resources.h"
#include "app/widgets/image_panel.h"
#include "app/widgets/keyboard_stops.h"
#include "app/widgets/static_bitmap_transparent.h"
#include "app/widgets/static_text_transparent.h"
#include "app/widgets/taskbar.h"
#include "app/widgets/window_shape.h"
#include "app/windows/label_fit.h"
#include "app/windows/main_placement.h"
#include "core/tables/benchmark.h"
#include "core/tables/settings.h"
#include "core/translation/language.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/thread_checks.h"
#include "platform/windows_identity.h"
#include "system/security_state.h"
#include "ui/keyboard_focus.h"
#include "ui/msg_timer_dialog.h"
#include "ui/fixed_frame.h"
#include "ui/resources.h"
#include "ui/work_area.h"

namespace app {
namespace {

// The face's colours.
const wxColour kBrandBlue(97, 185, 249);
const wxColour kHeading(61, 74, 89);
const wxColour kQuiet(156, 162, 169);
const wxColour kValue(108, 122, 137);
const wxColour kProductivity(245, 166, 35);
const wxColour kCreativity(115, 124, 179);
const wxColour kPlate(236, 240, 241);
const wxColour kEnergyMark(74, 208, 154);

// Every label and value of the face is made this wide, its height following
// the font; it then takes its text's size (see label_fit.h).
const wxSize kLabelSize(365, -1);
// The button pictures the captions are centred on.
constexpr int kButtonPictureWidth = 220;
constexpr int kButtonPictureHeight = 50;
// Windows 11 is version 10.0 from this build on.
constexpr int kFirstWindows11Build = 22000;

wxString Ui(const std::string& english) {
  return platform::FromUtf8(
      core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage()));
}

wxString BenchmarkValue(const char* key) { return platform::FromUtf8(core::Benchmark::GetValue(key)); }

// The picture as a bitmap; an invalid bitmap (which the controls ignore)
// when the file is missing or unreadable.
wxBitmap PictureBitmap(const std::string& path) {
  const wxImage picture = ui::Resources::LoadPicture(path);
  return picture.IsOk() ? wxBitmap(picture) : wxBitmap();
}

// A copy of `font` at `points` (the controls keep the font they are given).
wxFont Sized(const wxFont& font, int points) {
  wxFont sized(font);
  sized.SetPointSize(points);
  return sized;
}

bool IsWindows11() {
  platform::WindowsIdentity identity;
  // A machine whose version cannot be read counts as an older Windows.
  if (!platform::WindowsIdentity::Load(&identity).ok()) return false;
  return identity.major_version() == 10 && identity.build_number() >= kFirstWindows11Build;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(StandAloneFrame, wxFrame)
  EVT_CLOSE(StandAloneFrame::OnCloseWindow)
  EVT_BUTTON(StandAloneFrame::kAboutButtonId, StandAloneFrame::OnAbout)
  EVT_BUTTON(StandAloneFrame::kHelpButtonId, StandAloneFrame::OnHelp)
  EVT_BUTTON(StandAloneFrame::kRunButtonId, StandAloneFrame::OnRunBenchmark)
  EVT_LEFT_DOWN(StandAloneFrame::OnLeftDown)
  EVT_LEFT_UP(StandAloneFrame::OnLeftUp)
  EVT_MOTION(StandAloneFrame::OnMotion)
  EVT_MOUSE_CAPTURE_LOST(StandAloneFrame::OnCaptureLost)
  EVT_CHAR_HOOK(StandAloneFrame::OnCharHook)
wxEND_EVENT_TABLE()
    // clang-format on

    StandAloneFrame::StandAloneFrame(wxWindow* parent, wxWindowID id)
    : wxFrame(parent, id, BenchmarkValue("benchmark_name"), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_SHAPED, "frame"),
      language_(core::Language::GetLanguage()) {
  VANTREL_ASSERT_GUI_THREAD();
  ui::Resources::RegisterImageHandlers();
  const wxIcon icon = LoadIconResource(kProgramIconResource);
  if (icon.IsOk()) SetIcon(icon);
  LoadImages();
  BuildFonts();
  CreateTaskbar();
  panel_ = new wxImagePanel(this, wxID_ANY, platform::FromUtf8(pictures_.background), wxDefaultPosition,
                            wxSize(kPanelWidth, kPanelHeight), wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  SetBackgroundColour(wxColour("white"));
  keys_ = std::make_unique<KeyboardStops>(this, panel_, [this] { return stops_; },
                                          std::vector<wxAcceleratorEntry>{
                                              wxAcceleratorEntry(wxACCEL_CTRL, 'A', kAboutCommandId),
                                              wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 63, kAboutCommandId)});
  ShapeAndPlace();
  LoadScores();
  ShowScores();
  CreateControls();
  ShowScoreValues();
  EndLabelsAboveTheirNeighbours(panel_);
  ShowComparisonChart();
  panel_->Show();
  ui::TakeKeyboardWhenShown(this);
}

StandAloneFrame::~StandAloneFrame() {
  // A window destroyed without DeleteTaskbar must not leave its icon behind.
  DeleteTaskbar();
}

void StandAloneFrame::LoadImages() {
  const std::string folder = ui::Resources::ImageFolder();
  const std::string backgrounds = folder + "/backgrounds";
  const std::string buttons = folder + "/buttons";
  pictures_.background = backgrounds + "/background.png";
  pictures_.background_crop = backgrounds + "/background-crop.png";
  pictures_.run = buttons + "/run_btn.png";
  pictures_.results = buttons + "/results_btn.png";
  pictures_.view_pdf = buttons + "/view_pdf_btn.png";
  pictures_.help_off = buttons + "/help_btn_off.png";
  pictures_.help_on = buttons + "/help_btn_on.png";
  pictures_.info_off = buttons + "/info_btn_off.png";
  pictures_.info_on = buttons + "/info_btn_on.png";
  pictures_.settings_off = buttons + "/settings_btn_off.png";
  pictures_.settings_on = buttons + "/settings_btn_on.png";
  pictures_.exit_off = buttons + "/exit_btn_off.png";
  pictures_.exit_hover = buttons + "/exit_btn_hover.png";
  pictures_.energy_test = buttons + "/energy_test_on.png";
}

void StandAloneFrame::BuildFonts() {
  language_font_ = ui::Resources::LoadTextFont(language_, "StandAloneFrame::BuildFonts");
  brand_font_ = ui::Resources::LoadBrandFont("StandAloneFrame::BuildFonts");
}

void StandAloneFrame::CreateTaskbar() {
  taskbar_ = new Taskbar(this);
  const wxIcon normal = LoadIconResource(kProgramIconResource);
  taskbar_->SetNormalIcon(normal);
  taskbar_->SetRunIcon(LoadIconResource(kRunIconResource));
  taskbar_->SetTooltip(BenchmarkValue("benchmark_name"));
}

void StandAloneFrame::ShapeAndPlace() {
  SetShape(ShapeOfPicture(ui::Resources::LoadPicture(pictures_.background_crop), wxColour("white")));
  SetClientSize(panel_->GetBitmapSize());
  // The face has one fixed layout: a window manager may neither grow nor
  // shrink the window, and offers no maximise.
  SetSizeHints(GetSize(), GetSize());
  ui::KeepFrameFixed(this);
  int screen_width = 0, screen_height = 0;
  platform::GetPrimaryScreenSize(&screen_width, &screen_height);
  // The panel fills the client area, which now has the picture's size. A
  // face as wide as the screen would stand off its left edge there: the
  // whole frame stays in the work area.
  ui::MoveInsideWorkArea(this, MainWindowPlacement(wxSize(screen_width, screen_height), GetClientSize()));
}

void StandAloneFrame::LoadScores() { scores_ = LoadLatestScores(); }

wxStaticTextTransparent* StandAloneFrame::AddLabel(const wxString& text, const wxPoint& at, const wxFont& font,
                                                   const wxColour& colour) {
  auto* label = new wxStaticTextTransparent(panel_, wxID_ANY, text, at, kLabelSize, wxALIGN_LEFT, "staticText");
  label->SetFont(font);
  label->SetForegroundColour(colour);
  FitLabelToText(label);
  return label;
}

void StandAloneFrame::ShowScores() {
  const wxFont heading = Sized(language_font_, 16);
  const wxFont quiet = Sized(language_font_, 12);
  // Only "Energy" is translated; the unit stays as it is.
  const wxString energy = Ui("Energy") + " (WH)";
  AddLabel(BenchmarkValue("benchmark_name"), wxPoint(700, 20), Sized(brand_font_, 20), kBrandBlue);
  AddLabel(Ui("Version") + ": " + BenchmarkValue("version"), wxPoint(700, 55), Sized(language_font_, 7), kQuiet);
  AddLabel(Ui("Overall Rating"), wxPoint(51, 103), heading, kHeading);
  AddLabel(Ui("Performance"), wxPoint(51, 219), quiet, kQuiet);
  AddLabel(energy, wxPoint(51, 304), quiet, kQuiet);
  AddLabel(Ui("Performance Comparison"), wxPoint(540, 103), heading, kBrandBlue);
  AddLabel(Ui("Productivity"), wxPoint(51, 375), heading, kProductivity);
  AddLabel(Ui("Performance"), wxPoint(51, 455), quiet, kQuiet);
  AddLabel(energy, wxPoint(51, 530), quiet, kQuiet);
  AddLabel(Ui("Creativity"), wxPoint(376, 375), heading, kCreativity);
  AddLabel(Ui("Performance"), wxPoint(376, 455), quiet, kQuiet);
  AddLabel(energy, wxPoint(376, 530), quiet, kQuiet);
  AddLabel(Ui("Responsiveness"), wxPoint(695, 375), heading, kCreativity);
  AddLabel(Ui("Performance"), wxPoint(695, 455), quiet, kQuiet);
}

void StandAloneFrame::CreateControls() {
  struct Button {
    int id;
    const std::string* picture;
    const std::string* hover;  // null: none
    wxPoint at;
    const char* caption;  // null: none
    wxColour text, background;
  };
  const Button buttons[] = {
      {kRunButtonId, &pictures_.run, nullptr, wxPoint(29, 585), "Run Benchmark", wxColour(255, 255, 255), kBrandBlue},
      {kSubmitButtonId, &pictures_.results, nullptr, wxPoint(265, 585), "Submit Results", kBrandBlue, kPlate},
      {kViewPdfButtonId, &pictures_.view_pdf, nullptr, wxPoint(501, 585), "View PDF", wxColour(255, 255, 255),
       kBrandBlue},
      {kAboutButtonId, &pictures_.info_off, &pictures_.info_on, wxPoint(800, 585), nullptr, wxColour(), wxColour()},
      {kHelpButtonId, &pictures_.help_off, &pictures_.help_on, wxPoint(868, 583), nullptr, wxColour(), wxColour()},
      {kSettingsButtonId, &pictures_.settings_off, &pictures_.settings_on, wxPoint(940, 585), nullptr, wxColour(),
       wxColour()},
      {kExitButtonId, &pictures_.exit_off, &pictures_.exit_hover, wxPoint(979, 0), nullptr, wxColour(), wxColour()},
  };
  const wxFont caption_font = Sized(language_font_, CaptionPointSize(language_));
  // The table is in reading order: Tab takes the buttons in it.
  for (const Button& b : buttons) {
    auto* button =
        new wxStaticBitmapTransparent(panel_, b.id, PictureBitmap(*b.picture), b.at, wxDefaultSize, 0, "staticBitmap");
    if (b.hover != nullptr) button->SetHoverBitmap(PictureBitmap(*b.hover));
    button->SetKeyboardStop(true);
    stops_.push_back(button);
    if (b.caption == nullptr) continue;
    // The caption carries the button's id, so a click on it is the button's.
    auto* caption = new wxStaticTextTransparent(button, b.id, Ui(b.caption), wxDefaultPosition, kLabelSize,
                                                wxALIGN_CENTRE_HORIZONTAL, "staticText");
    caption->SetFont(caption_font);
    caption->SetForegroundColour(b.text);
    caption->SetBackgroundColour(b.background);
    const wxSize text = caption->GetTextExtent(caption->GetLabel());
    // Its text's size is its smallest too: the caption sizes itself again
    // when its font changes (underlined while the button has the focus).
    caption->SetMinSize(text);
    caption->SetSize(text);
    // Centred on the button picture; a caption larger than the picture
    // overhangs both sides equally.
    caption->Move((kButtonPictureWidth - text.x) / 2, (kButtonPictureHeight - text.y) / 2);
  }
}

void StandAloneFrame::ShowScoreValues() {
  const wxFont large = Sized(brand_font_, 48);
  const wxFont value = Sized(brand_font_, 18);
  AddLabel(PerformanceText(scores_.overall_performance), wxPoint(51, 145), large, kBrandBlue);
  AddLabel(EnergyText(scores_.overall_energy), wxPoint(51, 269), value, kValue);
  AddLabel(PerformanceText(scores_.pr_performance), wxPoint(51, 420), value, kValue);
  AddLabel(EnergyText(scores_.pr_energy), wxPoint(51, 495), value, kValue);
  AddLabel(PerformanceText(scores_.cr_performance), wxPoint(376, 420), value, kValue);
  AddLabel(EnergyText(scores_.cr_energy), wxPoint(376, 495), value, kValue);
  AddLabel(PerformanceText(scores_.re_performance), wxPoint(695, 420), value, kValue);
}

void StandAloneFrame::ShowComparisonChart() {
  std::string error;
  if (!chart_.Draw(scores_, &error)) wxLogWarning("%s: %s", "StandAloneFrame::ShowComparisonChart", error);
  chart_picture_ = new wxStaticBitmapTransparent(panel_, wxID_ANY, PictureBitmap(chart_.path()), wxPoint(542, 145),
                                                 wxDefaultSize, 0, "staticBitmap");
}

void StandAloneFrame::ShowEnergyTest(int project_id) {
  VANTREL_ASSERT_GUI_THREAD();
  if (!core::Settings::GetBool("power_test", project_id)) {
    if (energy_text_ != nullptr) energy_text_->Hide();
    if (energy_picture_ != nullptr) energy_picture_->Hide();
    return;
  }
  if (energy_text_ == nullptr) {
    energy_text_ = AddLabel(Ui("Energy Test Enabled"), wxPoint(275, 304), Sized(language_font_, 12), kEnergyMark);
  }
  energy_text_->Show();
  if (energy_picture_ == nullptr) {
    const wxPoint at = energy_text_->GetPosition();
    const int width = energy_text_->GetSize().x;
    energy_picture_ =
        new wxStaticBitmapTransparent(panel_, wxID_ANY, PictureBitmap(pictures_.energy_test),
                                      wxPoint(at.x + width + 10, at.y - 8), wxDefaultSize, 0, "staticBitmap");
  }
  // The control's own Show(picture, state) hides the window's Show().
  static_cast<wxWindow*>(energy_picture_)->Show();
}

void StandAloneFrame::SetTrayIdle() {
  if (taskbar_ != nullptr) taskbar_->SetIdle();
}

void StandAloneFrame::SetTrayRunning() {
  if (taskbar_ != nullptr) taskbar_->SetRunning();
}

void StandAloneFrame::SetStatusText(const wxString& text, int /*number*/) {
  if (taskbar_ != nullptr) taskbar_->SetTooltip(text);
}

void StandAloneFrame::DeleteTaskbar() {
  if (taskbar_ == nullptr) return;
  taskbar_->RemoveIcon();
  delete taskbar_;
  taskbar_ = nullptr;
}

void StandAloneFrame::CloseWindow() {
  DeleteTaskbar();
  Close(true);
}

void StandAloneFrame::OnCloseWindow(wxCloseEvent& event) {
  // A close request (the window manager's close box, Alt+F4) leaves the
  // program as the exit button does: the application resets the run state
  // and closes every window, this one by force.
  if (event.CanVeto()) {
    wxCommandEvent exit(wxEVT_BUTTON, kExitButtonId);
    exit.SetEventObject(this);
    if (ProcessWindowEvent(exit)) {
      // The exit closed this window by force; the request itself is done.
      event.Veto();
      return;
    }
  }
  DeleteTaskbar();
  Destroy();
  wxTheApp->ExitMainLoop();
}

void StandAloneFrame::OnCharHook(wxKeyEvent& event) {
  if (!keys_->HandleKey(event)) event.Skip();
}

void StandAloneFrame::OnAbout(wxCommandEvent& /*event*/) {
  AboutDialog about(this, wxID_ANY, BenchmarkValue("benchmark_name"), wxDefaultPosition, wxSize(682, 565),
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  Prompter::Current().ShowModal(&about);
}

void StandAloneFrame::OnHelp(wxCommandEvent& /*event*/) {
  std::string address = core::Benchmark::GetValue(kHelpUrlKey);
  if (address.empty()) address = kDefaultHelpUrl;
  if (!Prompter::Current().Launch(address)) {
    wxLogWarning("%s: Failed to open %s", "StandAloneFrame::OnHelp", platform::FromUtf8(address));
  }
}

void StandAloneFrame::OnRunBenchmark(wxCommandEvent& event) {
  // Skipped, the click goes on to the application, which starts the run.
  if (ConfirmTamperProtection()) event.Skip();
}

bool StandAloneFrame::ConfirmTamperProtection() {
  if (IsWindows11() || !sys::IsTamperProtectionEnabled()) return true;
  ui::MsgTimerDialog dialog(
      nullptr, Ui("Tamper Protection is 'Enabled'\n"),
      Ui("Windows Tamper Protection is enabled, which will affect system performance.\nClick Ok to Proceed, or click "
         "Cancel to return to Main Window."),
      Ui("Automatically Proceed"), 30, Ui("Ok"), Ui("Cancel"), ui::MsgTimerDialog::kFirstIsDefault, 1);
  return Prompter::Current().ShowModal(&dialog) != ui::MsgTimerDialog::kSecondAnswer;
}

void StandAloneFrame::OnLeftDown(wxMouseEvent& event) { drag_.Press(this, event); }

void StandAloneFrame::OnMotion(wxMouseEvent& event) { drag_.Follow(this, event); }

void StandAloneFrame::OnLeftUp(wxMouseEvent& event) { drag_.Release(this, event); }

void StandAloneFrame::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/) { drag_.Abandon(this); }

}  // namespace app
