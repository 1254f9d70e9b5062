#pragma once
// The program's main window: a picture-shaped window of fixed layout with
// the benchmark's name and version, the scores of the latest project, a bar
// chart that sets them beside the calibration system's, the energy-test
// mark and seven picture buttons. It owns the tray icon.
//
// The window reads the scores once, when it is built; the application
// replaces the whole window after every run rather than refreshing it.
// Clicks on settings (5021), submit (5022), view PDF (5023), exit (5026)
// and a confirmed run (5027) are not handled here: they travel on to the
// application object. The seven buttons are keyboard stops: Tab and
// Shift+Tab take them in reading order (Run Benchmark, Submit Results,
// View PDF, about, help, settings, exit) with a mark on the one that has
// the focus, and Return or Space presses it. The window handles help, about, the run button's
// tamper-protection question, closing and dragging itself; a close request
// (the window manager's close box) is an exit click.
//
// Every box and dialog goes through app::Prompter::Current(). GUI thread
// only.

#include <wx/font.h>
#include <wx/frame.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/face_drag.h"
#include "app/windows/main_chart_picture.h"
#include "app/windows/main_scores.h"

namespace app {

class KeyboardStops;
class Taskbar;
class wxImagePanel;
class wxStaticBitmapTransparent;
class wxStaticTextTransparent;

class StandAloneFrame : public wxFrame {
 public:
  // Buttons of the window; a click comes from the button's id.
  static constexpr int kSettingsButtonId = 5021;
  static constexpr int kSubmitButtonId = 5022;
  static constexpr int kViewPdfButtonId = 5023;
  static constexpr int kHelpButtonId = 5024;
  static constexpr int kAboutButtonId = 5025;
  static constexpr int kExitButtonId = 5026;
  static constexpr int kRunButtonId = 5027;
  // Menu command that Ctrl+A and Ctrl+Shift+? send (the application's
  // about handler takes it).
  static constexpr int kAboutCommandId = 5015;

  // The face panel's size before its picture decides the client size.
  static constexpr int kPanelWidth = 1024;
  static constexpr int kPanelHeight = 650;

  // Where the help button leads unless the benchmark value "help_url"
  // names another address.
  static constexpr const char* kHelpUrlKey = "help_url";
  static constexpr const char* kDefaultHelpUrl = "https://www.vantrel.invalid/";

  // The picture files, below the UI language's image folder ("english"
  // when the language has none). Fixed at construction.
  struct Pictures {
    std::string background, background_crop;
    std::string run, results, view_pdf;
    std::string help_off, help_on, info_off, info_on;
    std::string settings_off, settings_on, exit_off, exit_hover;
    std::string energy_test;
  };

  // Builds the whole window, hidden: the application calls it with
  // (nullptr, wxID_ANY) and shows the window when it wants it seen.
  StandAloneFrame(wxWindow* parent, wxWindowID id);
  ~StandAloneFrame() override;
  StandAloneFrame(const StandAloneFrame&) = delete;
  StandAloneFrame& operator=(const StandAloneFrame&) = delete;

  // The modal about box (button 5025; the application's command 5015
  // calls it too).
  void OnAbout(wxCommandEvent& event);
  // Shows the energy-test mark when the project's "power_test" setting is
  // on (0: the global setting), hides it otherwise.
  void ShowEnergyTest(int project_id);
  // The tray icon's idle and running looks; nothing without a tray icon.
  void SetTrayIdle();
  void SetTrayRunning();
  // The tray icon's tooltip (the window has no status bar; `number` is
  // ignored). Nothing without a tray icon.
  void SetStatusText(const wxString& text, int number = 0) override;
  // Takes the tray icon out of the notification area and deletes it.
  void DeleteTaskbar();
  // DeleteTaskbar, then closes the window whatever its handlers say.
  void CloseWindow();

  // What the window was built from, for those who check it.
  const MainScores& scores() const { return scores_; }
  const Pictures& pictures() const { return pictures_; }
  const std::string& chart_path() const { return chart_.path(); }
  Taskbar* taskbar() const { return taskbar_; }
  wxImagePanel* panel() const { return panel_; }
  wxStaticTextTransparent* energy_text() const { return energy_text_; }
  wxStaticBitmapTransparent* energy_picture() const { return energy_picture_; }

  // Whether the run may start: true at once on Windows 11 (10.0 build
  // 22000 or later) or with tamper protection off; otherwise the answer of
  // a 30-second count-down dialog, false only for its Cancel.
  bool ConfirmTamperProtection();

 private:
  void LoadImages();
  void BuildFonts();
  void CreateTaskbar();
  void ShapeAndPlace();
  void LoadScores();
  void ShowScores();
  void CreateControls();
  void ShowScoreValues();
  void ShowComparisonChart();

  // A see-through label on the face panel.
  wxStaticTextTransparent* AddLabel(const wxString& text, const wxPoint& at, const wxFont& font,
                                    const wxColour& colour);

  void OnCloseWindow(wxCloseEvent& event);
  // Tab, Return and Space on the buttons, and the accelerators.
  void OnCharHook(wxKeyEvent& event);
  void OnHelp(wxCommandEvent& event);
  void OnRunBenchmark(wxCommandEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  Taskbar* taskbar_ = nullptr;
  FaceDrag drag_;
  wxImagePanel* panel_ = nullptr;
  // The buttons in Tab order, and what walks them.
  std::vector<wxWindow*> stops_;
  std::unique_ptr<KeyboardStops> keys_;
  MainScores scores_;
  Pictures pictures_;
  std::string language_;
  wxStaticTextTransparent* energy_text_ = nullptr;
  wxStaticBitmapTransparent* energy_picture_ = nullptr;
  wxStaticBitmapTransparent* chart_picture_ = nullptr;
  // The chart's private PNG file, removed when the window goes.
  MainChartPicture chart_;
  wxFont language_font_;
  wxFont brand_font_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace app
