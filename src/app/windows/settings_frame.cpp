#include "app/windows/settings_frame.h"

#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "app/app_run_rules.h"
#include "app/widgets/icon_resources.h"
#include "app/widgets/image_panel.h"
#include "app/widgets/keyboard_stops.h"
#include "app/widgets/skippable_button.h"
#include "app/widgets/static_bitmap_transparent.h"
#include "app/widgets/static_text_transparent.h"
#include "app/widgets/window_shape.h"
#include "app/windows/label_fit.h"
#include "app/windows/settings_colours.h"
#include "app/windows/settings_iterations_field.h"
#include "app/windows/settings_iterations_slider.h"
#include "core/tables/benchmark.h"
#include "core/translation/language.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "sysconfig/apply_restore.h"
#include "ui/fixed_frame.h"
#include "ui/resources.h"

namespace app {
namespace {

constexpr int kPanelWidth = 1024;
constexpr int kPanelHeight = 720;
constexpr int kTitleBandHeight = 75;

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SettingsFrame, wxFrame)
  EVT_TEXT(SettingsFrame::kIterationsFieldId, SettingsFrame::OnIterationsText)
  EVT_SLIDER(SettingsFrame::kIterationsSliderId, SettingsFrame::OnIterationsSlider)
  EVT_BUTTON(SettingsFrame::kConditioningButtonId, SettingsFrame::OnConditioningRun)
  EVT_BUTTON(SettingsFrame::kIdleTasksButtonId, SettingsFrame::OnProcessIdleTasks)
  EVT_BUTTON(SettingsFrame::kEnergyButtonId, SettingsFrame::OnMeasureEnergy)
  EVT_BUTTON(SettingsFrame::kRequiredTabId, SettingsFrame::OnRequiredTab)
  EVT_BUTTON(SettingsFrame::kRecommendedTabId, SettingsFrame::OnRecommendedTab)
  EVT_BUTTON(SettingsFrame::kOptionalTabId, SettingsFrame::OnOptionalTab)
  EVT_COMMAND_RANGE(SettingsFrame::kFirstItemCheckId, SettingsFrame::kLastItemCheckId, wxEVT_BUTTON,
                    SettingsFrame::OnItemCheck)
  EVT_COMMAND_RANGE(SettingsFrame::kFirstItemInfoId, SettingsFrame::kLastItemInfoId, wxEVT_BUTTON,
                    SettingsFrame::OnItemInfo)
  EVT_LEFT_DOWN(SettingsFrame::OnLeftDown)
  EVT_LEFT_UP(SettingsFrame::OnLeftUp)
  EVT_MOTION(SettingsFrame::OnMotion)
  EVT_MOUSE_CAPTURE_LOST(SettingsFrame::OnCaptureLost)
  EVT_CLOSE(SettingsFrame::OnCloseWindow)
  EVT_CHAR_HOOK(SettingsFrame::OnCharHook)
  EVT_BUTTON(SettingsFrame::kExitButtonId, SettingsFrame::OnExit)
wxEND_EVENT_TABLE()
    // clang-format on

    SettingsFrame::SettingsFrame(wxWindow* parent, wxWindowID id)
    : wxFrame(parent, id, platform::FromUtf8(core::Benchmark::GetValue("benchmark_name")), wxDefaultPosition,
              wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxFRAME_SHAPED, "frame") {
  const wxIcon icon = LoadIconResource(kProgramIconResource);
  if (icon.IsOk()) SetIcon(icon);
  ui::Resources::RegisterImageHandlers();
  required_.selected = true;
  language_ = core::Language::GetLanguage();
  LoadImages();
  BuildFonts();
  BuildPanel();
  ShapeWindow();
  CreateTitles();
  CreateButtons();
  CreateOptionLabels();
  CreateOptionControls();
  CreateTabs();
  CreateItemRows();
  SortItems();
  ShowItems();
  EndLabelsAboveTheirNeighbours(panel_);
  panel_->Show();
}

SettingsFrame::~SettingsFrame() {
  // The rows' controls go with the panel; the lists point into the set.
  required_list_.clear();
  recommended_list_.clear();
  optional_list_.clear();
  if (HasCapture()) ReleaseMouse();
}

void SettingsFrame::LoadImages() {
  const std::string folder = ui::Resources::ImageFolder();
  const std::string backgrounds = folder + "/backgrounds";
  const std::string buttons = folder + "/buttons";
  background_ = backgrounds + "/settings_background.png";
  background_crop_ = backgrounds + "/settings_background-crop.png";
  exit_off_ = buttons + "/exit_btn_off.png";
  exit_hover_ = buttons + "/exit_btn_hover.png";
  back_ = buttons + "/back_button_img.png";
  check_selected_ = buttons + "/checkbox_selected.png";
  check_not_selected_ = buttons + "/checkbox_not_selected.png";
  check_not_available_ = buttons + "/checkbox_not_available.png";
  check_empty_ = buttons + "/checkbox_empty.png";
  header_selected_ = buttons + "/system_config_header_selected.png";
  header_not_selected_ = buttons + "/system_config_header_not_selected.png";
  info_off_ = buttons + "/info_unsel-small.png";
  info_on_ = buttons + "/info_sel-small.png";
}

void SettingsFrame::BuildFonts() {
  language_font_ = ui::Resources::LoadTextFont(language_, "SettingsFrame::BuildFonts");
  brand_font_ = ui::Resources::LoadBrandFont("SettingsFrame::BuildFonts");
}

// Each control keeps its own copy of the font at its own size; every font
// of this window is used at normal weight.
wxFont SettingsFrame::Sized(const wxFont& base, int points) {
  wxFont font = base;
  font.SetPointSize(points);
  font.SetWeight(wxFONTWEIGHT_NORMAL);
  return font;
}

wxFont SettingsFrame::LanguageFont(int points) const { return Sized(language_font_, points); }
wxFont SettingsFrame::BrandFont(int points) const { return Sized(brand_font_, points); }

wxBitmap SettingsFrame::Picture(const std::string& path) {
  // A missing picture leaves the control without one, without a message.
  const wxImage image = ui::Resources::LoadPicture(path);
  return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxString SettingsFrame::Translate(const std::string& english) const {
  return platform::FromUtf8(core::Language::Translate(english, core::Language::kEnglish, language_));
}

void SettingsFrame::BuildPanel() {
  panel_ = new wxImagePanel(this, wxID_ANY, platform::FromUtf8(background_), wxDefaultPosition,
                            wxSize(kPanelWidth, kPanelHeight), wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  SetBackgroundColour(wxColour("white"));
  keys_ = std::make_unique<KeyboardStops>(this, panel_, [this] { return TabOrder(); },
                                          std::vector<wxAcceleratorEntry>{
                                              wxAcceleratorEntry(wxACCEL_CTRL, 'A', kAboutCommandId),
                                              wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 63, kAboutCommandId)});
}

void SettingsFrame::ShapeWindow() {
  SetShape(ShapeOfPicture(ui::Resources::LoadPicture(background_crop_), wxColour("white")));
  SetClientSize(panel_->GetBitmapSize());
  // The face has one fixed layout: a window manager may neither grow nor
  // shrink the window, and offers no maximise.
  SetSizeHints(GetSize(), GetSize());
  ui::KeepFrameFixed(this);
}

wxStaticTextTransparent* SettingsFrame::Label(const wxString& text, const wxPoint& position, const wxFont& font,
                                              const wxColour& colour, long style) {
  auto* label = new wxStaticTextTransparent(panel_, wxID_ANY, text, position, wxSize(365, -1), style, "staticText");
  label->SetFont(font);
  label->SetForegroundColour(colour);
  FitLabelToText(label);
  return label;
}

void SettingsFrame::CreateTitles() {
  Label(platform::FromUtf8(core::Benchmark::GetValue("benchmark_name")), wxPoint(700, 20), BrandFont(20),
        colours::kBrand, 0);
  Label(Translate("Version") + ": " + platform::FromUtf8(core::Benchmark::GetValue("version")), wxPoint(700, 55),
        LanguageFont(7), colours::kVersion, 0);
  const wxFont font = LanguageFont(18);
  const wxString title = Translate("Settings");
  int width = 0, height = 0;
  panel_->GetTextExtent(title, &width, &height, nullptr, nullptr, &font);
  Label(title, wxPoint((kPanelWidth - width) / 2, (kTitleBandHeight - height) / 2), font, colours::kTitle, 0);
}

void SettingsFrame::CreateButtons() {
  auto* back = new wxStaticBitmapTransparent(panel_, kBackButtonId, Picture(back_), wxPoint(30, 100));
  back->SetKeyboardStop(true);
  back_button_ = back;
  // The caption carries the button's id, so a click on it is the button's.
  auto* caption = new wxStaticTextTransparent(back, kBackButtonId, "< " + Translate("Back"), wxPoint(0, 0));
  caption->SetFont(LanguageFont(18));
  caption->SetForegroundColour(colours::kBrand);
  caption->InvalidateBestSize();
  caption->SetSize(caption->GetBestSize());
  back->SetSize(caption->GetSize());

  auto* exit = new wxStaticBitmapTransparent(panel_, kExitButtonId, Picture(exit_off_), wxPoint(979, 0));
  exit->SetHoverBitmap(Picture(exit_hover_));
  exit->SetKeyboardStop(true);
  exit_button_ = exit;
}

void SettingsFrame::CreateOptionLabels() {
  const wxFont font = LanguageFont(14);
  const long centred = wxALIGN_CENTRE_HORIZONTAL;
  Label(Translate("Iterations"), wxPoint(49, 180), font, colours::kOption, centred);
  Label(Translate("Conditioning Run"), wxPoint(49, 235), font, colours::kOption, centred);
  Label(Translate("Process Idle Tasks"), wxPoint(49, 290), font, colours::kOption, centred);
  Label(Translate("Project Name"), wxPoint(49, 345), font, colours::kOption, centred);
  energy_label_ = Label(Translate("Measure Energy"), wxPoint(49, 400), font, colours::kNoMeter, centred);
}

SkippableBitmapButton* SettingsFrame::CheckButton(int id, const wxPoint& position, const std::string& picture) {
  auto* button = new SkippableBitmapButton(panel_, id, Picture(picture), position, wxSize(56, 30), wxBORDER_NONE);
  button->SetBackgroundColour(wxColour("white"));
  shown_checks_[id] = picture;
  return button;
}

void SettingsFrame::CreateOptionControls() {
  // No border style: on GTK it stops the scale from drawing its trough and
  // knob, and the scale has no border of its own to take away.
  iterations_slider_ = new IterationsSlider(panel_, kIterationsSliderId, 1, kIterationsMin, kIterationsMax,
                                            wxPoint(300, 180), wxSize(100, 26));
  iterations_slider_->SetBackgroundColour(wxColour("white"));

  iterations_field_ = new IterationsField(panel_, kIterationsFieldId, "1", wxPoint(407, 180), wxSize(35, 27));
  iterations_field_->SetMaxLength(3);
  iterations_field_->SetFont(LanguageFont(14));
  iterations_field_->SetForegroundColour(colours::kBrand);

  conditioning_button_ = CheckButton(kConditioningButtonId, wxPoint(386, 235), check_not_selected_);
  idle_tasks_button_ = CheckButton(kIdleTasksButtonId, wxPoint(386, 290), check_not_selected_);

  project_name_ = new wxTextCtrl(panel_, wxID_ANY, "", wxPoint(242, 345), wxSize(200, 27), wxBORDER_SIMPLE);
  const int max_length = GetMaxProjectNameLength();
  if (max_length > 0) project_name_->SetMaxLength(static_cast<unsigned long>(max_length));
  project_name_->SetFont(LanguageFont(14));
  project_name_->SetForegroundColour(colours::kBrand);

  energy_button_ = CheckButton(kEnergyButtonId, wxPoint(386, 400), check_not_available_);

  meter_text_ =
      new wxTextCtrl(panel_, wxID_ANY, Translate("Power Meter Not Available"), wxPoint(45, 435), wxSize(350, 20),
                     wxBORDER_NONE | wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxTE_NO_VSCROLL);
  meter_text_->SetFont(LanguageFont(11));
  meter_text_->SetForegroundColour(colours::kOption);
}

int SettingsFrame::GetMaxProjectNameLength() {
  // The command line's names follow the same rule; 0 is the toolkit's "no limit".
  return MaxProjectNameLength(platform::env::BenchmarkDir());
}

wxString SettingsFrame::GetProjectName() const { return project_name_->GetValue(); }

void SettingsFrame::ShowCheck(wxBitmapButton* button, const std::string& picture) {
  button->SetBitmap(Picture(picture));
  shown_checks_[button->GetId()] = picture;
}

void SettingsFrame::ShowChoice(wxBitmapButton* button, bool on) {
  ShowCheck(button, on ? check_selected_ : check_not_selected_);
}

const std::string& SettingsFrame::GetCheckPicture(int id) const {
  static const std::string kNone;
  const auto found = shown_checks_.find(id);
  return found == shown_checks_.end() ? kNone : found->second;
}

wxString SettingsFrame::GetIterationsText() const { return iterations_field_->GetValue(); }
int SettingsFrame::GetSliderValue() const { return iterations_slider_->GetValue(); }
wxString SettingsFrame::GetMeterText() const { return meter_text_->GetValue(); }

void SettingsFrame::OnLeftDown(wxMouseEvent& event) { drag_.Press(this, event); }

void SettingsFrame::OnMotion(wxMouseEvent& event) { drag_.Follow(this, event); }

void SettingsFrame::OnLeftUp(wxMouseEvent& event) { drag_.Release(this, event); }

void SettingsFrame::OnCaptureLost(wxMouseCaptureLostEvent&) { drag_.Abandon(this); }

void SettingsFrame::OnCloseWindow(wxCloseEvent& event) {
  // A close request (the window manager's close box) is the way back to
  // the main window, as the Back button is: the application owns this
  // window and keeps using it hidden. A close that cannot be refused (the
  // program ending) goes on to the toolkit.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  event.Veto();
  GoBack();
}

void SettingsFrame::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    GoBack();
    return;
  }
  // The toolkit's own focus chain is built once, for the rows of the tab
  // shown first: the window walks its own list instead, which follows the
  // rows as they fill and empty.
  if (!keys_->HandleKey(event)) event.Skip();
}

void SettingsFrame::GoBack() {
  if (!IsShown()) return;
  wxCommandEvent back(wxEVT_BUTTON, kBackButtonId);
  back.SetEventObject(this);
  // Nobody to take the click (the window alone, without the application):
  // it still leaves the screen.
  if (!ProcessWindowEvent(back)) Hide();
}

void SettingsFrame::OnExit(wxCommandEvent& event) {
  // Off the screen first: the application's exit then finds nothing of
  // this window to send back to the main window.
  Hide();
  event.Skip();
}

bool SettingsFrame::Show(bool show) {
  // Whenever it opens, the window shows what the next run will use.
  if (show && !IsShown()) ShowStoredChoices(0);
  return wxFrame::Show(show);
}

}  // namespace app
