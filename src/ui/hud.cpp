/*
 * Shows a run's progress in a shaped, borderless frame that slides in from above the top right
 * corner of the screen and back out. The constructor builds the controls once, and the setters
 * then change their texts and the bar in place. Two timers drive the slides one pixel per tick,
 * sharing slide_position_ and step_interval_ms_, so Show and SlideOut stop the opposite slide
 * before starting their own. The frame is hidden when the slide out has finished, not when it is
 * asked for.
 */
#include "ui/hud.h"

#include <wx/bitmap.h>
#include <wx/log.h>
#include <wx/region.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <exception>

#include "core/tables/benchmark.h"
#include "core/translation/language.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "ui/hud_controls.h"
#include "ui/resources.h"

namespace ui {
namespace {

const wxColour kBackground(98, 98, 98);
const wxColour kText(255, 255, 255);
const wxColour kBrand(97, 185, 249);
// Marks the pixels of the shape picture that are cut out of the frame.
const wxColour kShapeKey(236, 240, 241);

}  // namespace

HUD::HUD(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "HUD", wxDefaultPosition, wxDefaultSize,
              wxFRAME_NO_TASKBAR | wxFRAME_SHAPED | wxSTAY_ON_TOP | wxTRANSPARENT_WINDOW | wxBORDER_NONE, "frame"),
      slide_in_(this, kSlideInTimerId),
      slide_out_(this, kSlideOutTimerId) {
  // Binding by timer id keeps the ticks of the two slides apart, since both timers send their
  // events to this frame.
  Bind(wxEVT_TIMER, &HUD::OnSlideIn, this, kSlideInTimerId);
  Bind(wxEVT_TIMER, &HUD::OnSlideOut, this, kSlideOutTimerId);
  Bind(wxEVT_CLOSE_WINDOW, &HUD::OnCloseWindow, this);
  const std::string language = core::Language::GetLanguage();
  shape_picture_path_ = Resources::PicturePath(kShapePicture);
  SetBackgroundColour(kBackground);
  SetForegroundColour(wxColour("white"));
  // Fonts must be loaded before the controls are made, because Text and BuildDetailRow set them at
  // creation. The detail row is then handed to BuildLayout, which places it in the sizer tree.
  BuildFonts(language);
  wxBoxSizer* detail_row = BuildDetailRow(language);
  BuildLayout(language, detail_row);
  ApplyShape();
}

void HUD::OnCloseWindow(wxCloseEvent& event) {
  // While it shows, the HUD is the run's one window on the screen and has
  // no way out of its own: a close request (the window manager's) leaves it
  // standing. Hidden, or closed by force, it goes.
  if (event.CanVeto() && IsShown()) {
    event.Veto();
    return;
  }
  event.Skip();
}

HUD::~HUD() {
  slide_in_.Stop();
  slide_out_.Stop();
}

void HUD::BuildFonts(const std::string& language) {
  text_font_ = Resources::LoadTextFont(language, "HUD::BuildFonts");
  brand_font_ = Resources::LoadBrandFont("HUD::BuildFonts");
}

wxFont HUD::SmallFont() const {
  // Resizing a copy leaves text_font_ at its loaded size.
  wxFont font = text_font_;
  font.SetPointSize(9);
  return font;
}

wxStaticText* HUD::Text(const wxString& text) {
  auto* control = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
  control->SetForegroundColour(kText);
  control->SetFont(SmallFont());
  return control;
}

wxStaticText* HUD::Label(const std::string& language, const char* english) {
  return Text(platform::FromUtf8(core::Language::Translate(english, core::Language::kEnglish, language)) + ":");
}

wxBoxSizer* HUD::BuildDetailRow(const std::string& language) {
  auto* labels = new wxBoxSizer(wxVERTICAL);
  auto* values = new wxBoxSizer(wxVERTICAL);
  const char* const kNames[] = {"Project", "Scenario", "Status"};
  // Runs parallel to kNames: index 0 makes the label "Project" and fills project_. A new row needs
  // an entry in both arrays and a higher loop bound.
  wxStaticTextClipped** const kValues[] = {&project_, &scenario_, &status_};
  for (int i = 0; i < 3; ++i) {
    // The last row gets no bottom border. Label and value share the same flags so that the two
    // columns keep the same spacing.
    const int flags = wxEXPAND | wxLEFT | wxRIGHT | (i < 2 ? wxBOTTOM : 0);
    labels->Add(Label(language, kNames[i]), 0, flags, item_border_);
    auto* value = new wxStaticTextClipped(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    value->SetForegroundColour(kText);
    value->SetFont(SmallFont());
    *kValues[i] = value;
    values->Add(value, 0, flags, item_border_);
  }
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddSpacer(9);
  row->Add(labels, 0, wxEXPAND | wxLEFT | wxRIGHT, item_border_);
  row->Add(values, 1, wxEXPAND | wxLEFT | wxRIGHT, item_border_);
  return row;
}

void HUD::BuildLayout(const std::string& language, wxBoxSizer* detail_row) {
  auto* title_row = new wxBoxSizer(wxHORIZONTAL);
  title_row->Add(7, 5);
  auto* name = new wxStaticText(this, wxID_ANY, platform::FromUtf8(core::Benchmark::GetValue("benchmark_name")),
                                wxDefaultPosition, wxDefaultSize, 0, "staticText");
  wxFont brand = brand_font_;
  brand.SetPointSize(18);
  name->SetFont(brand);
  name->SetForegroundColour(kBrand);
  title_row->Add(name, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, item_border_);

  auto* version_row = new wxBoxSizer(wxHORIZONTAL);
  version_row->Add(9, 0);
  version_row->Add(Label(language, "Version"), 0, wxLEFT, item_border_);
  version_row->Add(9, 0);
  version_row->Add(Text(platform::FromUtf8(core::Benchmark::GetValue("version"))), 0, wxLEFT, item_border_);
  version_row->Add(10, 0);
  version_row->Add(Label(language, "Iteration"), 0, wxLEFT, item_border_);
  version_row->Add(9, 0);
  // Without automatic resizing the control keeps the width the sizer gives it when SetIteration
  // changes its text.
  iteration_ = new wxStaticText(this, wxID_ANY, "Unknown", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE,
                                "staticText");
  iteration_->SetForegroundColour(kText);
  iteration_->SetFont(SmallFont());
  version_row->Add(iteration_, 1, wxEXPAND | wxLEFT, item_border_);

  auto* text_column = new wxBoxSizer(wxVERTICAL);
  text_column->Add(title_row, 0, wxALL, item_border_);
  text_column->Add(version_row, 0, wxEXPAND | wxALL, item_border_);
  text_column->Add(detail_row);

  auto* upper_row = new wxBoxSizer(wxHORIZONTAL);
  upper_row->Add(7, 0);
  upper_row->Add(text_column, 0, wxALL, item_border_);

  auto* progress_row = new wxBoxSizer(wxHORIZONTAL);
  progress_row->Add(7, 0);
  progress_ = new ProgressBar(this, wxID_ANY, kProgressRange, 0, wxPoint(0, 0), wxSize(323, 14), wxTAB_TRAVERSAL,
                              "progressbar");
  progress_->SetBackgroundColour(wxColour(255, 255, 255));
  progress_->SetForegroundColour(kBrand);
  progress_row->Add(progress_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, item_border_);
  progress_row->Add(0, 7);

  auto* content = new wxBoxSizer(wxVERTICAL);
  content->Add(upper_row, 0, wxALL, item_border_);
  content->Add(progress_row, 0, wxLEFT | wxRIGHT | wxBOTTOM, item_border_);
  SetSizerAndFit(content);
  // The height is whatever the fitted content needs, while the width is fixed. Equal minimum and
  // maximum sizes then hold the frame at that size, on which the slide distance depends.
  const int height = GetSize().y;
  SetSize(kWidth, height);
  SetMinSize(wxSize(kWidth, height));
  SetMaxSize(wxSize(kWidth, height));
  // Scales the opacity fraction to a byte, cutting decimals: 1.0 gives 255 and 0.5 gives 127.
  SetTransparent(static_cast<wxByte>(opacity_ * 255));
}

void HUD::ApplyShape() {
  wxImage picture = Resources::LoadPicture(shape_picture_path_);
  // A missing picture is not fatal: the HUD stays a plain rectangle and the run goes on.
  if (!picture.IsOk()) {
    wxLogWarning("%s: cannot read the picture %s", "HUD::HUD", platform::FromUtf8(shape_picture_path_));
    return;
  }
  // With a tolerance of 0 only pixels of exactly the key colour are cut; a nearly equal shade
  // stays part of the frame.
  wxRegion region(wxBitmap(picture), kShapeKey, 0);
  shaped_ = SetShape(region);
}

bool HUD::Show(bool show) {
  if (show) {
    // A slide out still running would go on moving the frame up and finally hide it again.
    StopSlide(slide_out_);
    if (!IsShown()) {
      int screen_width = 0, screen_height = 0;
      platform::GetPrimaryScreenSize(&screen_width, &screen_height);
      const wxSize size = GetSize();
      // Starts flush with the right edge and just above the screen: a 340 by 120 frame on a 1920
      // wide screen begins at (1580, -120).
      MoveTo(screen_width - size.x, -size.y);
      StartSlide(slide_in_);
    }
  }
  return wxFrame::Show(show);
}

bool HUD::SlideOut() {
  StopSlide(slide_in_);
  // Returns while the frame is still visible; OnSlideOut hides it later. A hidden frame starts no
  // timer, and the answer is true either way.
  if (IsShown()) StartSlide(slide_out_);
  return true;
}

void HUD::StartSlide(wxTimer& timer) {
  const int height = GetSize().y;
  // One tick moves one pixel, so the slide time is divided by the height: 1000 ms over 120 pixels
  // would give 8 ms, fractions dropped. The check avoids dividing by zero.
  step_interval_ms_ = height > 0 ? kSlideTimeMs / height : kSlideTimeMs;
  timer.Start(platform::ScaledMilliseconds(step_interval_ms_));
}

void HUD::StopSlide(wxTimer& timer) {
  // Leaving early for an idle timer matters because the interval is shared: stopping one slide
  // must not clear the value of the other.
  if (!timer.IsRunning()) return;
  timer.Stop();
  step_interval_ms_ = 0;
}

void HUD::OnSlideIn(wxTimerEvent&) {
  // From -120 it takes 120 ticks to reach row 0, and the next tick stops the timer.
  if (slide_position_.y < 0) {
    MoveTo(slide_position_.x, slide_position_.y + 1);
    Refresh();
    Update();
    return;
  }
  StopSlide(slide_in_);
}

void HUD::OnSlideOut(wxTimerEvent&) {
  // The frame is gone once its bottom edge reaches row 0: at height 120 that is y = -120. The
  // timer stops before the frame is hidden, so no further tick moves it.
  if (GetSize().y + slide_position_.y > 0) {
    MoveTo(slide_position_.x, slide_position_.y - 1);
    Refresh();
    Update();
    return;
  }
  StopSlide(slide_out_);
  Show(false);
}

void HUD::MoveTo(int x, int y) {
  // The slides count from this stored position rather than asking the window, so a step does not
  // depend on when a move takes effect.
  slide_position_ = wxPoint(x, y);
  // -1 is a real row here (one pixel above the screen), not "keep as is".
  Move(x, y, wxSIZE_ALLOW_MINUS_ONE);
}

void HUD::Repaint(wxWindow* control) {
  // Refresh merely marks the control as stale; Update paints it at once, so the change shows even
  // if the caller does not soon return to the event loop.
  control->Refresh(true);
  control->Update();
}

void HUD::SetProject(const wxString& text) {
  project_->SetLabel(text);
  Repaint(project_);
}

void HUD::SetScenario(const wxString& text) {
  // The scenario is taken as an English text and translated on each call, unlike the project and
  // status, which are shown as given.
  const std::string translated = core::Language::Translate(platform::ToUtf8(text), core::Language::kEnglish,
                                                           core::Language::GetLanguage());
  scenario_->SetLabel(platform::FromUtf8(translated));
  Repaint(scenario_);
}

void HUD::SetStatus(const wxString& text) {
  status_->SetLabel(text);
  Repaint(status_);
}

void HUD::SetIteration(int current, int total) { iteration_->SetLabel(wxString::Format("%d/%d", current, total)); }

int HUD::SetProgress(int value) {
  if (progress_ == nullptr) return 0;
  try {
    // Out-of-range values are clamped, not refused: with a range of 100, 130 becomes 100 and -5
    // becomes 0. The caller gets back the value the bar then holds.
    if (value > progress_->GetRange()) value = progress_->GetRange();
    if (value < 0) value = 0;
    progress_->SetValue(value);
    Repaint(progress_);
    return progress_->GetValue();
  } catch (const std::exception& error) {
    wxLogWarning("hud exception %s", error.what());
    return 0;
  }
}

wxString HUD::GetProject() const { return project_->GetLabel(); }
wxString HUD::GetScenario() const { return scenario_->GetLabel(); }
wxString HUD::GetStatusValue() const { return status_->GetLabel(); }
// Gives "Unknown" until the first SetIteration, then a text such as "2/5".
wxString HUD::GetIteration() const { return iteration_->GetLabel(); }
int HUD::GetProgress() const { return progress_->GetValue(); }

}  // namespace ui
