// The settings window's system-configuration tabs: which template items each
// tab lists, what a click on a row's check mark stores in the template row
// (read back with the sqlcipher shell), and items whose preconditions fail.

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/msgdlg.h>

#include <string>
#include <vector>

#include "app/widgets/static_text_transparent.h"
#include "settings_frame_fixture.h"
#include "system/security_state.h"

namespace app_test {
namespace {

using app::SettingsFrame;
using Tab = app::SettingsFrame::Tab;
using Names = std::vector<std::string>;

// Beside the demo's six templates (two Required, three Recommended, the
// Optional "EnableDarkMode"): an Optional item of every release, one whose
// priority is spelt differently and a disabled one.
const char* const kMoreTemplates =
    "INSERT INTO sysconfig (id, project_id, name, description, priority, status, os, precond, precond_desc, restore) "
    "VALUES (7, NULL, 'ShowFileExtensions', 'Show file extensions', 'Optional', 0, '', '', '', 1),"
    "       (8, NULL, 'LowerCase', 'Priority spelt in lower case', 'optional', 1, '', '', '', 1),"
    "       (9, NULL, 'Retired', 'An item no run uses', 'Disabled', 0, '', '', '', 1);";

// SortItems files each template under the tab its priority names, and the expected lists fix both
// membership and order. Of the three templates added, only ShowFileExtensions is ever listed:
// "optional" in lower case and "Disabled" match no tab.
TEST_F(SettingsFrameTest, ItemsAreSortedByPriorityAndDarkModeNeedsRelease1903) {
  struct Case {
    const char* release;
    Names optional;
  };
  // 1903 is the boundary itself and 1809 a release below it, so an off-by-one comparison shows up
  // as a missing or an extra EnableDarkMode.
  const Case cases[] = {
      {"2009", {"EnableDarkMode", "ShowFileExtensions"}},
      {"1903", {"EnableDarkMode", "ShowFileExtensions"}},
      {"1809", {"ShowFileExtensions"}},
  };
  Shell(kMoreTemplates);
  MakeFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    SetRelease(c.release);
    // The release changes after the window was built, so the lists have to be sorted anew for each
    // case.
    frame_->SortItems();
    EXPECT_EQ(frame_->GetListedItemNames(Tab::kRequired), (Names{"PowerScheme", "DisplayAlwaysOn"}));
    EXPECT_EQ(frame_->GetListedItemNames(Tab::kRecommended),
              (Names{"DisableErrorReporting", "DisableWindowsUpdate", "DisableScheduledDefrag"}));
    EXPECT_EQ(frame_->GetListedItemNames(Tab::kOptional), c.optional);
  }
}

// The tabs are visited with two, one and then three items, so the rows are seen both shrinking and
// filling up again. A cleared row is one whose name is a single space and whose picture is the
// empty one.
TEST_F(SettingsFrameTest, TabsShowTheirItemsAndClearTheRowsLeftOver) {
  MakeFrame();
  EXPECT_EQ(frame_->GetSelectedTab(), Tab::kRequired);
  EXPECT_EQ(frame_->GetRowName(0), "Use the benchmark's own power scheme");
  EXPECT_EQ(frame_->GetRowPicture(0), frame_->CheckSelectedPicture());
  EXPECT_EQ(frame_->GetRowName(2), " ");
  EXPECT_EQ(frame_->GetRowPicture(2), frame_->CheckEmptyPicture());

  Click(SettingsFrame::kOptionalTabId);
  EXPECT_EQ(frame_->GetSelectedTab(), Tab::kOptional);
  EXPECT_EQ(frame_->GetRowName(0), "Switch Windows and apps to dark mode");
  EXPECT_EQ(frame_->GetRowPicture(0), frame_->CheckNotSelectedPicture());
  // Row 1 held the second Required item a moment ago; the space proves that the switch wiped it
  // and did not merely fill row 0.
  EXPECT_EQ(frame_->GetRowName(1), " ");

  Click(SettingsFrame::kRecommendedTabId);
  EXPECT_EQ(frame_->GetSelectedTab(), Tab::kRecommended);
  EXPECT_EQ(frame_->GetRowName(2), "Stop scheduled defragmentation");
  EXPECT_EQ(frame_->GetRowName(3), " ");
}

// The installation's item descriptions fit their rows whole, in the row's
// font and at the next size up, so no name ends in an ellipsis.
TEST_F(SettingsFrameTest, EveryItemNameFitsItsRowWhole) {
  MakeFrame();
  for (int tab : {SettingsFrame::kRequiredTabId, SettingsFrame::kRecommendedTabId, SettingsFrame::kOptionalTabId}) {
    Click(tab);
    int named = 0;
    // The name labels are found by their traits among the siblings of the first check button:
    // transparent static text with the ellipsis flag. Cleared rows, labelled with one space, are
    // passed over.
    for (wxWindow* child : frame_->FindWindow(SettingsFrame::kFirstItemCheckId)->GetParent()->GetChildren()) {
      auto* name = dynamic_cast<app::wxStaticTextTransparent*>(child);
      if (name == nullptr || !name->HasFlag(wxST_ELLIPSIZE_END) || name->GetLabel() == " ") continue;
      SCOPED_TRACE(name->GetLabel().utf8_string());
      ++named;
      // The text is measured with a device context of the label itself, so its width and the
      // label's size are in the same pixels.
      wxClientDC dc(name);
      for (int points : {name->GetFont().GetPointSize(), name->GetFont().GetPointSize() + 1}) {
        wxFont font = name->GetFont();
        font.SetPointSize(points);
        dc.SetFont(font);
        EXPECT_LE(dc.GetTextExtent(name->GetLabel()).x, name->GetSize().x) << points << " pt";
      }
    }
    // Without this count the test would pass even if the filter above matched no label at all.
    EXPECT_EQ(named, static_cast<int>(frame_->GetListedItemNames(frame_->GetSelectedTab()).size()));
  }
}

// Rows 0 and 1 hold the Required items, templates 1 and 2, while row 5 is empty. A click on any of
// them must leave both templates stored as "1" and both pictures selected.
TEST_F(SettingsFrameTest, ARequiredItemsCheckMarkChangesNothing) {
  MakeFrame();
  ASSERT_EQ(frame_->GetSelectedTab(), Tab::kRequired);
  for (int row : {0, 1, 5}) {
    SCOPED_TRACE(row);
    Click(SettingsFrame::kFirstItemCheckId + row);
    EXPECT_EQ(TemplateStatus(1), "1");
    EXPECT_EQ(TemplateStatus(2), "1");
    EXPECT_EQ(frame_->GetRowPicture(0), frame_->CheckSelectedPicture());
    EXPECT_EQ(frame_->GetRowPicture(1), frame_->CheckSelectedPicture());
  }
}

// Each case clicks the same check mark twice, so the second click has to undo the first. The
// Recommended templates start switched on and go "0" then "1"; dark mode, template 6, starts off
// and goes "1" then "0".
TEST_F(SettingsFrameTest, AnItemsCheckMarkSwitchesItsTemplateRow) {
  struct Case {
    int tab;
    int row;
    int template_id;
    const char* after_first;
    const char* after_second;
  };
  // Rows count within a tab while template ids run on across the tabs: row 2 of Recommended is
  // template 5, after 3 and 4.
  const Case cases[] = {
      {SettingsFrame::kRecommendedTabId, 0, 3, "0", "1"},
      {SettingsFrame::kRecommendedTabId, 2, 5, "0", "1"},
      {SettingsFrame::kOptionalTabId, 0, 6, "1", "0"},
  };
  MakeFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.template_id);
    Click(c.tab);
    Click(SettingsFrame::kFirstItemCheckId + c.row);
    EXPECT_EQ(TemplateStatus(c.template_id), c.after_first);
    // The expected picture is derived from the stored status, so the picture and the database
    // cannot drift apart unnoticed.
    EXPECT_EQ(frame_->GetRowPicture(c.row), std::string(c.after_first) == "1" ? frame_->CheckSelectedPicture()
                                                                             : frame_->CheckNotSelectedPicture());
    Click(SettingsFrame::kFirstItemCheckId + c.row);
    EXPECT_EQ(TemplateStatus(c.template_id), c.after_second);
  }
  // A row below the tab's items does nothing; no project row is touched.
  Click(SettingsFrame::kOptionalTabId);
  // The Optional tab lists one item here, which makes row 4 an empty one.
  Click(SettingsFrame::kFirstItemCheckId + 4);
  // Every case ended where it began, so ids 1 to 5 read "1" and id 6 reads "0", joined in id
  // order.
  EXPECT_EQ(ShellValue("SELECT group_concat(status, '') FROM "
                       "(SELECT status FROM sysconfig WHERE project_id IS NULL ORDER BY id)"),
            "111110");
  EXPECT_EQ(ShellValue("SELECT count(*) FROM sysconfig WHERE project_id IS NOT NULL"), "0");
}

TEST_F(SettingsFrameTest, AnItemWhosePreconditionFailsIsSwitchedOffAndDisabled) {
  // Tamper protection is on in the demo machine (release 2009).
  ASSERT_TRUE(sys::IsTamperProtectionEnabled());
  // Template 4 is DisableWindowsUpdate, the second Recommended item, which is why the checks below
  // look at row 1.
  Shell("UPDATE sysconfig SET precond = 'TAMPER_PROTECTION', precond_desc = 'Turn tamper protection off first' "
        "WHERE project_id IS NULL AND id = 4;");
  MakeFrame();
  Click(SettingsFrame::kRecommendedTabId);
  // No check mark was clicked: the window itself wrote the "0" over the template's "1" because the
  // precondition fails.
  EXPECT_EQ(TemplateStatus(4), "0");
  EXPECT_FALSE(frame_->IsRowEnabled(1));
  EXPECT_TRUE(frame_->IsRowInfoShown(1));
  EXPECT_EQ(frame_->GetRowPicture(1), frame_->CheckNotAvailablePicture());
  // Its neighbours are usable.
  EXPECT_TRUE(frame_->IsRowEnabled(0));
  // Rows 0 and 1 are compared so that a failed precondition is seen to disable its own row and not
  // the whole tab.
  EXPECT_FALSE(frame_->IsRowInfoShown(0));
  EXPECT_EQ(TemplateStatus(3), "1");

  // The info button's id is the first info id plus the row. Its box shows the template's
  // precond_desc as the message and the template's name as the caption.
  Click(SettingsFrame::kFirstItemInfoId + 1);
  ASSERT_EQ(prompter_.boxes.size(), 1u);
  EXPECT_EQ(prompter_.boxes[0].message, "Turn tamper protection off first");
  EXPECT_EQ(prompter_.boxes[0].caption, "DisableWindowsUpdate");
  EXPECT_TRUE(prompter_.boxes[0].style & wxICON_INFORMATION);
  // An info picture of a row without an item shows nothing.
  Click(SettingsFrame::kFirstItemInfoId + 7);
  // The count is still the one from the click before, so the empty row opened no second box.
  EXPECT_EQ(prompter_.boxes.size(), 1u);
}

// LoadSettings switches the template on only if both conditions hold: the release offers dark mode
// and Windows uses its dark theme.
TEST_F(SettingsFrameTest, LoadSettingsSwitchesDarkModeOnWhenWindowsIsDark) {
  struct Case {
    const char* release;
    uint32_t light;
    const char* status;
  };
  // The first two cases each fail one condition: a light theme on 2009, then a dark one on 1809.
  // The case that switches the item on comes last, because the template row keeps its status from
  // one case to the next.
  const Case cases[] = {{"2009", 1, "0"}, {"1809", 0, "0"}, {"2009", 0, "1"}};
  MakeFrame();
  // With the Optional tab open, row 0 is the dark-mode item whose picture is checked at the end.
  Click(SettingsFrame::kOptionalTabId);
  platform::Registry registry;
  ASSERT_TRUE(platform::Registry::OpenDefault(&registry).ok());
  const std::string personalize = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.release) + (c.light ? " light" : " dark"));
    SetRelease(c.release);
    // A value of 0 means dark. The apps' and the system's theme are always set alike, so a mixed
    // choice is not covered here.
    ASSERT_TRUE(registry.SetValue(personalize, "AppsUseLightTheme", platform::RegValue::Dword(c.light)).ok());
    ASSERT_TRUE(registry.SetValue(personalize, "SystemUsesLightTheme", platform::RegValue::Dword(c.light)).ok());
    frame_->LoadSettings(0);
    EXPECT_EQ(TemplateStatus(6), c.status);
  }
  // The shown row follows the stored switch.
  EXPECT_EQ(frame_->GetRowPicture(0), frame_->CheckSelectedPicture());
}

}  // namespace
}  // namespace app_test
