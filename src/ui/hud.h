#pragma once
// The heads-up display: a small always-on-top overlay in the top-right
// corner of the screen that shows the state of a run while the
// application's windows are hidden (benchmark name and version, iteration,
// project, scenario, status and a progress bar over the whole project).
// It is borderless and semi-transparent, takes its outline from the picture
// "hud-overlap.png" (pixels of colour (236, 240, 241) are see-through), slides
// down into view from above the screen's top edge when shown and back up
// when told to go, one pixel a tick, about 1.5 s a slide through the
// platform clock.
//
// A close request while it shows is refused: it has no way out of its own.
// The application creates one at start-up and feeds it each status event.
// It reads only the benchmark table, the translations and the pictures and
// fonts of the installation. GUI thread only.

#include <wx/font.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <string>

class wxBoxSizer;
class wxStaticText;

namespace ui {

class ProgressBar;
class wxStaticTextClipped;

class HUD : public wxFrame {
 public:
  static constexpr int kSlideInTimerId = 0;
  static constexpr int kSlideOutTimerId = 1;
  static constexpr int kSlideTimeMs = 1500;
  static constexpr int kWidth = 340;
  static constexpr int kProgressRange = 1000;
  static constexpr const char* kShapePicture = "hud-overlap.png";

  // Built hidden.
  explicit HUD(wxWindow* parent);
  ~HUD() override;

  // Showing a hidden HUD slides it in; otherwise the toolkit's Show.
  bool Show(bool show = true) override;
  // Starts sliding a shown HUD out; it hides itself at the end. True.
  bool SlideOut();

  void SetProject(const wxString& text);
  // Translated from English into the UI language first.
  void SetScenario(const wxString& text);
  void SetStatus(const wxString& text);
  // "<current>/<total>".
  void SetIteration(int current, int total);
  // Clamped into the bar's range; answers the bar's value, 0 when there is
  // no bar.
  int SetProgress(int value);

  // For tests and the application's checks.
  const std::string& GetShapePicturePath() const { return shape_picture_path_; }
  bool IsShaped() const { return shaped_; }
  // True while a slide's timer runs; a HUD at rest or hidden has none.
  bool IsSliding() const { return slide_in_.IsRunning() || slide_out_.IsRunning(); }
  wxString GetProject() const;
  wxString GetScenario() const;
  wxString GetStatusValue() const;
  wxString GetIteration() const;
  int GetProgress() const;

 private:
  void BuildFonts(const std::string& language);
  wxBoxSizer* BuildDetailRow(const std::string& language);
  void BuildLayout(const std::string& language, wxBoxSizer* detail_row);
  void ApplyShape();
  wxStaticText* Label(const std::string& language, const char* english);
  wxStaticText* Text(const wxString& text);
  // Every label and value: the text font at 9 points.
  wxFont SmallFont() const;
  void StartSlide(wxTimer& timer);
  void StopSlide(wxTimer& timer);
  void OnSlideIn(wxTimerEvent& event);
  void OnSlideOut(wxTimerEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void MoveTo(int x, int y);
  static void Repaint(wxWindow* control);

  std::string shape_picture_path_;
  bool shaped_ = false;
  wxFont text_font_;
  wxFont brand_font_;
  wxStaticTextClipped* project_ = nullptr;
  wxStaticTextClipped* scenario_ = nullptr;
  wxStaticTextClipped* status_ = nullptr;
  wxStaticText* iteration_ = nullptr;
  ProgressBar* progress_ = nullptr;
  int item_border_ = 1;
  double opacity_ = 0.8;
  wxTimer slide_in_;
  wxTimer slide_out_;
  int step_interval_ms_ = 0;
  // Where the slide has put the window. A window manager may keep a window
  // partly on the screen and answer a position the slide never reaches, so
  // the slide counts its own rows instead of reading the window's back.
  wxPoint slide_position_;
};

}  // namespace ui
