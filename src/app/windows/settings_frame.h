#pragma once
// The settings window: a picture-shaped window of fixed layout in which the
// user sets the options the next run copies into its project (iterations,
// conditioning pass, idle tasks, energy measurement, project name) and
// switches the optional system-configuration items on or off on three tabs.
//
// There is no OK or Cancel: every change is written at once into the global
// settings rows (project id 0) and the template rows of "sysconfig".
// LoadSettings reads them again, and every showing of the window shows the
// stored choices afresh. The application creates the window hidden when it
// is first needed, shows and hides it, and owns its life: a close request
// (the window manager's close box) and the Escape key do what Back does.
// Tab and Shift+Tab pass over the shown controls of the shown tab in a fixed
// order, Back, exit and the tab captions among them, and never into a row
// without an item or onto the read-only meter line.
// Back (5028) and exit (5026) clicks travel on to the application object.
//
// GUI thread only.

#include <wx/font.h>
#include <wx/frame.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/face_drag.h"

class wxBitmap;
class wxBitmapButton;
class wxSlider;
class wxTextCtrl;

namespace sysconfig {
class SystemConfigItem;
class SystemConfigItemSet;
}  // namespace sysconfig

namespace app {

class KeyboardStops;
class SkippableBitmapButton;
class wxImagePanel;
class wxStaticBitmapTransparent;
class wxStaticTextTransparent;

class SettingsFrame : public wxFrame {
 public:
  // Clicks the application handles.
  static constexpr int kExitButtonId = 5026;
  static constexpr int kBackButtonId = 5028;
  // The about box (Ctrl+A, Ctrl+Shift+?), a menu command for the application.
  static constexpr int kAboutCommandId = 5015;

  static constexpr int kIterationsSliderId = 5030;
  static constexpr int kIterationsFieldId = 5031;
  static constexpr int kConditioningButtonId = 5032;
  static constexpr int kIdleTasksButtonId = 5033;
  static constexpr int kEnergyButtonId = 5034;
  static constexpr int kRequiredTabId = 5037;
  static constexpr int kRecommendedTabId = 5038;
  static constexpr int kOptionalTabId = 5039;
  // Item rows: check buttons and info pictures. The event table reserves the
  // whole ranges; the window has kItemRows rows.
  static constexpr int kFirstItemCheckId = 5040;
  static constexpr int kLastItemCheckId = 5058;
  static constexpr int kFirstItemInfoId = 5059;
  static constexpr int kLastItemInfoId = 5077;
  static constexpr int kItemRows = 13;

  static constexpr int kIterationsMin = 1;
  static constexpr int kIterationsMax = 49;

  enum class Tab { kRequired, kRecommended, kOptional };

  // Builds the whole window, hidden. Start-up passes (no parent, -1), the
  // application's settings handler (the main window, -1).
  SettingsFrame(wxWindow* parent, wxWindowID id);
  ~SettingsFrame() override;
  SettingsFrame(const SettingsFrame&) = delete;
  SettingsFrame& operator=(const SettingsFrame&) = delete;

  // Shows the stored choices of the project's settings (always 0, the
  // global rows), looks for a power meter again and suggests a free project
  // name.
  void LoadSettings(int project_id);
  // Showing a hidden window first shows the stored choices again (the
  // project name field keeps what was typed).
  bool Show(bool show = true) override;
  // What LoadSettings stores without a window: a desktop in dark mode
  // switches the "EnableDarkMode" item on. True when it did.
  static bool MarkDarkMode();
  // The project name field's text, as typed.
  wxString GetProjectName() const;
  // (220 - characters of BENCHMARK_DIR) / 2; no practical limit (0) from 220
  // characters on.
  static int GetMaxProjectNameLength();

  // Reads the template items and puts them into the three tabs' lists.
  void SortItems();
  // Fills the rows from the selected tab's list.
  void ShowItems();

  // Event handlers (also driven by tests through events of the ids above).
  void OnIterationsText(wxCommandEvent& event);
  void OnIterationsSlider(wxCommandEvent& event);
  void OnConditioningRun(wxCommandEvent& event);
  void OnProcessIdleTasks(wxCommandEvent& event);
  void OnMeasureEnergy(wxCommandEvent& event);
  void OnRequiredTab(wxCommandEvent& event);
  void OnRecommendedTab(wxCommandEvent& event);
  void OnOptionalTab(wxCommandEvent& event);
  void OnItemCheck(wxCommandEvent& event);
  void OnItemInfo(wxCommandEvent& event);

  // What the window shows, for the application's checks and for tests.
  Tab GetSelectedTab() const;
  bool IsConditioning() const { return conditioning_; }
  bool IsIdleTasks() const { return idle_tasks_; }
  bool IsPowerTest() const { return power_test_; }
  bool IsMeterFound() const { return meter_found_; }
  wxString GetIterationsText() const;
  int GetSliderValue() const;
  wxString GetMeterText() const;
  // The names of the selected tab's items, in row order.
  std::vector<std::string> GetListedItemNames(Tab tab) const;
  // A row's shown name, whether its check button is enabled and its info
  // picture shown, and the picture path its check button shows.
  wxString GetRowName(int row) const;
  bool IsRowEnabled(int row) const;
  bool IsRowInfoShown(int row) const;
  const std::string& GetRowPicture(int row) const;
  // The picture path a check button shows (one of the check picture paths).
  const std::string& GetCheckPicture(int id) const;
  const std::string& CheckSelectedPicture() const { return check_selected_; }
  const std::string& CheckNotSelectedPicture() const { return check_not_selected_; }
  const std::string& CheckNotAvailablePicture() const { return check_not_available_; }
  const std::string& CheckEmptyPicture() const { return check_empty_; }

 private:
  struct TabControls {
    wxStaticBitmapTransparent* picture = nullptr;
    wxStaticTextTransparent* caption = nullptr;
    bool selected = false;
  };
  struct ItemRow {
    wxStaticTextTransparent* name = nullptr;
    SkippableBitmapButton* check = nullptr;
    wxStaticBitmapTransparent* info = nullptr;
  };

  void LoadImages();
  void BuildFonts();
  void BuildPanel();
  void ShapeWindow();
  void CreateTitles();
  void CreateButtons();
  void CreateOptionLabels();
  void CreateOptionControls();
  void CreateTabs();
  void CreateItemRows();

  static wxFont Sized(const wxFont& base, int points);
  static wxBitmap Picture(const std::string& path);
  wxFont LanguageFont(int points) const;
  wxFont BrandFont(int points) const;
  wxStaticTextTransparent* Label(const wxString& text, const wxPoint& position, const wxFont& font,
                                 const wxColour& colour, long style);
  SkippableBitmapButton* CheckButton(int id, const wxPoint& position, const std::string& picture);
  // Shows `picture` on the check button and remembers which one it is.
  void ShowCheck(wxBitmapButton* button, const std::string& picture);
  void ShowChoice(wxBitmapButton* button, bool on);
  void ShowMeterState();
  // The stored iterations, conditioning, idle tasks and energy choice, the
  // last meter search deciding whether energy can be measured at all.
  void ShowStoredChoices(int project_id);
  // An empty row's check button keeps no keyboard focus.
  void MoveFocusOffEmptyRows(size_t listed);
  void SelectTab(Tab tab);
  std::vector<sysconfig::SystemConfigItem*>& ListOf(Tab tab);
  const std::vector<sysconfig::SystemConfigItem*>& ListOf(Tab tab) const;
  wxString Translate(const std::string& english) const;
  std::string SuggestProjectName() const;

  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  // Escape goes back as the Back button does; Tab moves the focus.
  void OnCharHook(wxKeyEvent& event);
  // Every control Tab may visit, in the order it visits them, whether it
  // may take the focus now or not.
  std::vector<wxWindow*> TabOrder() const;
  // Goes back to the main window as a Back click does.
  void GoBack();
  void OnExit(wxCommandEvent& event);

  FaceDrag drag_;

  std::string language_;
  std::string background_, background_crop_, exit_off_, exit_hover_, back_;
  std::string check_selected_, check_not_selected_, check_not_available_, check_empty_;
  std::string header_selected_, header_not_selected_, info_off_, info_on_;

  wxImagePanel* panel_ = nullptr;
  // Tab, Return and Space on the face's buttons, and the accelerators.
  std::unique_ptr<KeyboardStops> keys_;
  wxFont language_font_;
  wxFont brand_font_;

  wxWindow* back_button_ = nullptr;
  wxWindow* exit_button_ = nullptr;
  wxTextCtrl* project_name_ = nullptr;
  wxBitmapButton* conditioning_button_ = nullptr;
  wxBitmapButton* idle_tasks_button_ = nullptr;
  wxBitmapButton* energy_button_ = nullptr;
  wxSlider* iterations_slider_ = nullptr;
  wxTextCtrl* iterations_field_ = nullptr;
  wxStaticTextTransparent* energy_label_ = nullptr;
  wxTextCtrl* meter_text_ = nullptr;

  bool power_test_ = false;
  bool meter_found_ = false;
  std::string meter_path_, meter_name_, meter_handle_;
  bool idle_tasks_ = false;
  bool conditioning_ = false;

  TabControls required_;
  TabControls recommended_;
  TabControls optional_;

  // The template items; the three lists point into it.
  std::unique_ptr<sysconfig::SystemConfigItemSet> items_;
  std::vector<sysconfig::SystemConfigItem*> required_list_;
  std::vector<sysconfig::SystemConfigItem*> recommended_list_;
  std::vector<sysconfig::SystemConfigItem*> optional_list_;

  ItemRow rows_[kItemRows];
  // The picture each check button shows, by id.
  std::map<int, std::string> shown_checks_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace app
