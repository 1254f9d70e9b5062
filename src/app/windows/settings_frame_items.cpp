// The settings window's three tabs of system-configuration items.

#include <wx/bmpbuttn.h>

#include <algorithm>

#include "app/prompter.h"
#include "app/widgets/image_panel.h"
#include "app/widgets/skippable_button.h"
#include "app/widgets/static_bitmap_transparent.h"
#include "app/widgets/static_text_transparent.h"
#include "app/windows/settings_colours.h"
#include "app/windows/settings_frame.h"
#include "core/translation/language.h"
#include "platform/text.h"
#include "sysconfig/apply_restore.h"
#include "sysconfig/tables.h"
#include "system/windows_version.h"

namespace app {
namespace {

// Builds the three tabs and a fixed grid of item rows, and shows the stored system-configuration
// items on them. The tabs' selected flags say which tab is current; GetSelectedTab reads them and
// ListOf turns the answer into one of three pointer lists. SortItems refills those lists and
// ShowItems then puts the current one on the rows, so a tab change or a check click runs them in
// that order. A row's index is also its item's index in the list, which is how the click handlers
// find the item. Tabs and rows must exist before SelectTab or ShowItems runs.
constexpr int kTabTop = 123;
constexpr int kTabHeight = 38;
constexpr int kRowsTop = 184;
// Distance from one row to the next in line heights: a 20-pixel line puts the rows 35 pixels
// apart.
constexpr double kRowSpacing = 1.75;
constexpr int kRowNameLeft = 500;
constexpr int kRowInfoLeft = 897;
// Room kept between an item's name and its info picture.
constexpr int kRowNameGap = 8;
// The check button of a row, and the margin kept below the last one.
constexpr int kCheckHeight = 30;
constexpr int kBottomMargin = 6;

// Languages whose captions need the smaller size to fit.
bool HasLongWords(const std::string& language) {
  // The comparison is exact, so a language name in another case or spelling gets the larger font.
  for (const char* name : {"french", "german", "spanish", "portuguese", "russian", "polish"}) {
    if (language == name) return true;
  }
  return false;
}

}  // namespace

void SettingsFrame::CreateTabs() {
  struct Spec {
    TabControls* tab;
    int id;
    const char* caption;
  };
  const Spec specs[] = {{&required_, kRequiredTabId, "Required"},
                        {&recommended_, kRecommendedTabId, "Recommended"},
                        {&optional_, kOptionalTabId, "Optional"}};
  const wxFont font = LanguageFont(HasLongWords(language_) ? 13 : 16);
  for (const Spec& spec : specs) {
    TabControls& tab = *spec.tab;
    tab.picture = new wxStaticBitmapTransparent(panel_, spec.id, Picture(header_not_selected_));
    tab.picture->SetPressedBitmap(Picture(header_selected_));
    tab.picture->SetHoverBitmap(Picture(header_selected_));
    tab.picture->SetKeyboardStop(true);
    // The caption is a child of the picture and carries the same id, so both stand for one tab.
    tab.caption = new wxStaticTextTransparent(tab.picture, spec.id, Translate(spec.caption), wxPoint(0, 0));
    tab.caption->SetFont(font);
    tab.caption->SetBackgroundColour(wxColour("white"));
    tab.caption->SetForegroundColour(tab.selected ? colours::kBrand : colours::kItem);
    if (tab.selected) tab.picture->ShowPressed();
    // The best size may be cached from before the font was set; dropping it makes the next line
    // measure the caption in its final font.
    tab.caption->InvalidateBestSize();
    tab.caption->SetSize(tab.caption->GetBestSize());
    const int width = tab.caption->GetSize().GetWidth();
    // The tabs share the span from 500 to 974: the first starts at its left edge, the second is
    // centred on its middle, 737, and the third ends at its right edge. With captions 100 pixels
    // wide they start at 500, 687 and 874.
    int x = 500;
    if (spec.id == kRecommendedTabId) x = 737 - width / 2;
    if (spec.id == kOptionalTabId) x = 974 - width;
    tab.picture->SetSize(x, kTabTop, width, kTabHeight);
  }
}

void SettingsFrame::CreateItemRows() {
  const wxFont font = LanguageFont(13);
  int blank_height = 0;
  // Only the height of a blank in the row font is wanted; it serves as the line height.
  panel_->GetTextExtent(" ", nullptr, &blank_height, nullptr, nullptr, &font);
  // A line taller than the face leaves room for lets the rows close up just
  // enough that the last row's check button ends inside the window.
  const int face_height = panel_->HasBitmap() ? panel_->GetBitmapSize().GetHeight() : panel_->GetSize().GetHeight();
  // The check button starts 5 pixels above its row's y and is 30 high, so it ends at y + 25.
  // Keeping that at or above face_height - 6 leaves face_height - 215 pixels between the first
  // row's y and the last one's.
  const double last_row_room = face_height - kBottomMargin - kCheckHeight + 5 - kRowsTop;
  const double line = std::min<double>(blank_height, last_row_room / (kRowSpacing * (kItemRows - 1)));
  // Names end before the info picture; a longer one ends in an ellipsis.
  const wxSize name_size(kRowInfoLeft - kRowNameGap - kRowNameLeft, blank_height);
  for (int i = 0; i < kItemRows; ++i) {
    // Computed from the row index and cut to whole pixels only when used, so rounding does not add
    // up down the rows.
    const double y = kRowsTop + kRowSpacing * i * line;
    ItemRow& row = rows_[i];
    row.name = new wxStaticTextTransparent(panel_, wxID_ANY, " ", wxPoint(kRowNameLeft, static_cast<int>(y)),
                                           name_size, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    row.name->SetFont(font);
    row.name->SetBackgroundColour(wxColour("white"));
    row.name->SetForegroundColour(colours::kItem);
    // The control may size itself again when its font changes; this restores the fixed width of
    // 389 pixels that the ellipsis depends on.
    row.name->SetSize(name_size);
    // Ids run on from kFirstItemInfoId in row order; OnItemInfo subtracts that base to get the row
    // back. The check buttons below follow the same rule.
    row.info = new wxStaticBitmapTransparent(panel_, kFirstItemInfoId + i, Picture(info_off_),
                                             wxPoint(kRowInfoLeft, static_cast<int>(y - 3)), wxSize(20, 20));
    row.info->SetHoverBitmap(Picture(info_on_));
    row.info->SetKeyboardStop(true);
    row.info->SetBackgroundColour(wxColour("white"));
    row.info->Hide();
    row.check = CheckButton(kFirstItemCheckId + i, wxPoint(918, static_cast<int>(y - 5)), check_empty_);
  }
}

std::vector<sysconfig::SystemConfigItem*>& SettingsFrame::ListOf(Tab tab) {
  return tab == Tab::kRequired ? required_list_ : tab == Tab::kRecommended ? recommended_list_ : optional_list_;
}

const std::vector<sysconfig::SystemConfigItem*>& SettingsFrame::ListOf(Tab tab) const {
  return tab == Tab::kRequired ? required_list_ : tab == Tab::kRecommended ? recommended_list_ : optional_list_;
}

// Falls through to the optional tab when neither of the other two flags is set.
SettingsFrame::Tab SettingsFrame::GetSelectedTab() const {
  if (required_.selected) return Tab::kRequired;
  if (recommended_.selected) return Tab::kRecommended;
  return Tab::kOptional;
}

// Items keep their loaded order within each list, and one with any other priority lands in none.
// Refilling replaces items_, so item pointers taken from the lists earlier must not be used
// afterwards.
void SettingsFrame::SortItems() {
  required_list_.clear();
  recommended_list_.clear();
  optional_list_.clear();
  items_ = sysconfig::LoadSystemConfigItems(-1);
  for (int i = 0; i < items_->GetCount(); ++i) {
    sysconfig::SystemConfigItem* item = items_->Item(i);
    const std::string& priority = item->GetPriority();
    if (priority == "Required") {
      required_list_.push_back(item);
    } else if (priority == "Recommended") {
      recommended_list_.push_back(item);
    } else if (priority == "Optional") {
      // Windows has had a dark mode only since release 1903.
      if (item->GetName() == "EnableDarkMode" && !sys::IsWindowsRelease1903OrLater()) continue;
      optional_list_.push_back(item);
    }
  }
}

void SettingsFrame::ShowItems() {
  const std::vector<sysconfig::SystemConfigItem*>& list = ListOf(GetSelectedTab());
  for (ItemRow& row : rows_) {
    row.name->SetLabel(" ");
    ShowCheck(row.check, check_empty_);
    // Rows start out of the Tab order; only those given an item below are put back in.
    row.check->SetKeyboardStop(false);
  }
  // A tab holds as many items as there are rows; further ones stay unlisted.
  const size_t shown = std::min(list.size(), static_cast<size_t>(kItemRows));
  for (size_t i = 0; i < shown; ++i) {
    sysconfig::SystemConfigItem* item = list[i];
    ItemRow& row = rows_[i];
    row.name->SetLabel(Translate(item->GetDescription()));
    ShowChoice(row.check, item->IsEnabled());
    row.check->Enable();
    row.check->SetKeyboardStop(true);
    row.info->Hide();
    std::string reason;
    // This comes after ShowChoice because it overrides it: an item that cannot apply is stored as
    // off and its button shows the unavailable picture, whatever was chosen before. Showing a tab
    // can therefore change stored state.
    if (!item->CheckPreconditions(&reason)) {
      sysconfig::Sysconfig::SetStatus(item->GetId(), false);
      ShowCheck(row.check, check_not_available_);
      row.check->Disable();
      // The control's own Show takes a picture; this is the window's.
      static_cast<wxWindow*>(row.info)->Show();
    }
  }
  MoveFocusOffEmptyRows(shown);
  Refresh();
  Update();
}

void SettingsFrame::MoveFocusOffEmptyRows(size_t listed) {
  // A button clicked on another tab keeps the focus, and the toolkit would
  // draw its focus box around the empty picture of a row with no item.
  const wxWindow* focus = wxWindow::FindFocus();
  // Rows are filled from the top, so those from listed on have no item: with 3 listed, the search
  // starts at row index 3.
  for (size_t i = listed; i < static_cast<size_t>(kItemRows); ++i) {
    if (rows_[i].check == focus) {
      // A plain SetFocus on a panel may hand the focus on to a child; this keeps it on the panel
      // itself.
      panel_->SetFocusIgnoringChildren();
      return;
    }
  }
}

void SettingsFrame::SelectTab(Tab tab) {
  struct Entry {
    TabControls* controls;
    Tab tab;
  };
  for (const Entry& entry : {Entry{&required_, Tab::kRequired}, Entry{&recommended_, Tab::kRecommended},
                             Entry{&optional_, Tab::kOptional}}) {
    TabControls& controls = *entry.controls;
    // Sets one flag and clears the other two. This must precede ShowItems, which picks its list by
    // these flags.
    controls.selected = entry.tab == tab;
    controls.caption->SetForegroundColour(controls.selected ? colours::kBrand : colours::kItem);
    controls.caption->Refresh();
    if (controls.selected) {
      controls.picture->ShowPressed();
    } else {
      controls.picture->ShowNormal();
    }
  }
  SortItems();
  ShowItems();
}

void SettingsFrame::OnRequiredTab(wxCommandEvent&) { SelectTab(Tab::kRequired); }
void SettingsFrame::OnRecommendedTab(wxCommandEvent&) { SelectTab(Tab::kRecommended); }
void SettingsFrame::OnOptionalTab(wxCommandEvent&) { SelectTab(Tab::kOptional); }

void SettingsFrame::OnItemCheck(wxCommandEvent& event) {
  const size_t index = static_cast<size_t>(event.GetId() - kFirstItemCheckId);
  const Tab tab = GetSelectedTab();
  const std::vector<sysconfig::SystemConfigItem*>& list = ListOf(tab);
  // A click on a row without an item ends here. An id below the base would wrap to a huge unsigned
  // index and be refused too.
  if (index >= list.size()) return;
  // Required items are not the user's to switch off: the click only shows
  // the stored state again.
  if (tab != Tab::kRequired) list[index]->SetEnabled(!list[index]->IsEnabled());
  // Reading the items again makes the row show what is stored rather than what the click asked
  // for. The list reference and index above are finished with by now.
  SortItems();
  ShowItems();
}

void SettingsFrame::OnItemInfo(wxCommandEvent& event) {
  const size_t index = static_cast<size_t>(event.GetId() - kFirstItemInfoId);
  const std::vector<sysconfig::SystemConfigItem*>& list = ListOf(GetSelectedTab());
  if (index >= list.size()) return;
  const sysconfig::SystemConfigItem* item = list[index];
  std::string reason;
  // ShowItems does not keep the reason it received, so the check is run again just for its text.
  item->CheckPreconditions(&reason);
  Prompter::Current().MessageBox(platform::FromUtf8(reason), platform::FromUtf8(item->GetName()),
                                 wxOK | wxICON_INFORMATION, nullptr);
}

// Reads the lists as SortItems last left them, including items beyond the last row, which the
// window does not show.
std::vector<std::string> SettingsFrame::GetListedItemNames(Tab tab) const {
  std::vector<std::string> names;
  for (const sysconfig::SystemConfigItem* item : ListOf(tab)) names.push_back(item->GetName());
  return names;
}

// For this and the accessors below, row must lie between 0 and kItemRows - 1. A row without an
// item gives a single blank, not an empty string.
wxString SettingsFrame::GetRowName(int row) const { return rows_[row].name->GetLabel(); }
bool SettingsFrame::IsRowEnabled(int row) const { return rows_[row].check->IsEnabled(); }
bool SettingsFrame::IsRowInfoShown(int row) const { return rows_[row].info->IsShown(); }
const std::string& SettingsFrame::GetRowPicture(int row) const { return GetCheckPicture(rows_[row].check->GetId()); }

}  // namespace app
