// The heads-up display on the test's own X screen (1024 x 768, no window
// manager): where it is and how large as xwininfo sees it, what xwd's
// screenshots show of it, its slides, texts, progress and outline.

#include "ui/hud.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/dcclient.h>
#include <wx/log.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "support/log_capture.h"
#include "support/screen_support.h"
#include "ui/display/hud_fixture.h"
#include "ui/hud_controls.h"

namespace {

using display_test::Point;
using display_test::Rgb;
using testing_support::LogCapture;
using testing_support::ScopedEnv;
using ui::HUD;
using ui_test::HudTest;

// The HUD is 340 wide and rests against the right edge, so its left edge is expected at 1024 - 340
// = 684.
constexpr int kScreenWidth = 1024;
// The colours as the screen holds them: the HUD is drawn at an opacity of
// 204/255 over the black screen.
Rgb Seen(int r, int g, int b) { return {r * 204 / 255, g * 204 / 255, b * 204 / 255}; }
// Integer division rounds down: 98 * 204 / 255 is 78.4 and becomes 78. White becomes 204, which is
// the brightest any HUD pixel can get on the black screen.
const Rgb kPanel = Seen(98, 98, 98);
const Rgb kBarFill = Seen(97, 185, 249);
const Rgb kBarTrack = Seen(255, 255, 255);

TEST_F(HudTest, SlidesInToTheTopRightCornerAndOutAboveTheScreen) {
  HUD* hud = MakeHud();
  EXPECT_FALSE(hud->IsShown());
  const wxSize size = hud->GetSize();
  EXPECT_EQ(size.x, 340);
  // Equal minimum and maximum sizes pin the window to the one size it is built with.
  EXPECT_EQ(hud->GetMinSize(), size);
  EXPECT_EQ(hud->GetMaxSize(), size);

  hud->Show(true);
  EXPECT_TRUE(hud->IsShown());
  // Checked before events are processed again, so this is the start of the slide: a y of minus the
  // height puts the bottom edge exactly at the top of the screen.
  EXPECT_EQ(hud->GetPosition(), wxPoint(kScreenWidth - 340, -size.y));
  EXPECT_TRUE(hud->IsSliding());
  ASSERT_TRUE(display_test::WaitUntil([hud] { return !hud->IsSliding(); }, 30000));
  EXPECT_EQ(hud->GetPosition(), wxPoint(kScreenWidth - 340, 0));

  display_test::Geometry seen;
  // The toolkit's own position can be ahead of the X server's, so the test waits until the server
  // reports the window mapped and at the top before comparing its geometry.
  ASSERT_TRUE(display_test::WaitUntil([&] {
    seen = display_test::FindWindow("HUD");
    return seen.mapped && seen.y == 0;
  }));
  EXPECT_EQ(seen.x, kScreenWidth - 340);
  EXPECT_EQ(seen.width, 340);
  EXPECT_EQ(seen.height, size.y);

  EXPECT_TRUE(hud->SlideOut());
  ASSERT_TRUE(display_test::WaitUntil([hud] { return !hud->IsShown(); }, 30000));
  EXPECT_EQ(hud->GetPosition(), wxPoint(kScreenWidth - 340, -size.y));
  EXPECT_FALSE(display_test::FindWindow("HUD").mapped);
}

TEST_F(HudTest, ScreenshotShowsThePanelItsOutlineTextsAndProgress) {
  HUD* hud = MakeHud();
  EXPECT_TRUE(hud->IsShaped());
  EXPECT_EQ(hud->GetShapePicturePath(), Images() + "/english/hud-overlap.png");
  hud->SetProject("Project One");
  // Half of the bar's range of 1000, so that one screenshot holds both a filled and an empty
  // stretch.
  hud->SetProgress(500);
  ShowResting();

  // At rest the HUD's top is at y 0, so heights inside the window serve directly as screen rows.
  const int height = hud->GetSize().y;
  const int left = kScreenWidth - 340;
  wxWindow* bar = hud->FindWindowByName("progressbar");
  ASSERT_NE(bar, nullptr);
  const wxRect bar_rect(bar->GetScreenPosition(), bar->GetSize());
  const int bar_y = bar_rect.y + bar_rect.height / 2;
  // The colours come back in the order of these points, and the checks below rely on their
  // indexes.
  std::vector<Point> points = {
      {kScreenWidth - 3, 3},                         // the panel, top right
      {left, height - 1},                            // outside the rounded lower-left corner
      {left + 20, height / 2},                       // the panel, left
      {bar_rect.x + 10, bar_y},                      // the filled half of the bar
      {bar_rect.x + bar_rect.width - 10, bar_y},     // the empty half
  };
  display_test::Screenshot shot = display_test::TakeScreenshot(points);
  EXPECT_EQ(shot.width, kScreenWidth);
  EXPECT_TRUE(shot.colours[0].Near(kPanel, 1)) << shot.colours[0];
  // A loose tolerance makes this negative check strict: the corner must differ clearly from the
  // panel, not by a rounding step.
  EXPECT_FALSE(shot.colours[1].Near(kPanel, 8)) << "the outline's corner is see-through " << shot.colours[1];
  EXPECT_TRUE(shot.colours[2].Near(kPanel, 1)) << shot.colours[2];
  EXPECT_TRUE(shot.colours[3].Near(kBarFill, 1)) << shot.colours[3];
  EXPECT_TRUE(shot.colours[4].Near(kBarTrack, 1)) << shot.colours[4];
}

// A text that is set shows as light pixels on the panel where its value
// lies; an empty one leaves the panel bare there.
TEST_F(HudTest, SetTextsAreDrawnWhereTheirValuesLie) {
  HUD* hud = MakeHud();
  ShowResting();
  struct Setter {
    const char* name;
    std::function<void(const wxString&)> set;
    std::function<wxString()> get;
  } setters[] = {
      {"project", [hud](const wxString& t) { hud->SetProject(t); }, [hud] { return hud->GetProject(); }},
      {"scenario", [hud](const wxString& t) { hud->SetScenario(t); }, [hud] { return hud->GetScenario(); }},
      {"status", [hud](const wxString& t) { hud->SetStatus(t); }, [hud] { return hud->GetStatusValue(); }},
  };
  std::vector<wxWindow*> values;
  // The children are matched to the setters by position, so the HUD must create its clipped texts
  // in the order project, scenario, status.
  for (wxWindow* child : hud->GetChildren()) {
    if (dynamic_cast<ui::wxStaticTextClipped*>(child) != nullptr) values.push_back(child);
  }
  ASSERT_EQ(values.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(setters[i].name);
    const wxPoint at = values[i]->GetScreenPosition();
    const int row = at.y + values[i]->GetSize().y / 2;
    // Scans one pixel row through the middle of the value, up to 120 pixels and not past the
    // screen's edge. A pixel counts when all three channels exceed 150, which the panel at 78
    // cannot reach and white text at 204 does.
    auto light_pixels = [&] {
      std::vector<Point> line;
      for (int x = at.x; x < at.x + 120 && x < kScreenWidth; x += 1) line.push_back({x, row});
      display_test::Screenshot shot = display_test::TakeScreenshot(line);
      int light = 0;
      for (const Rgb& c : shot.colours) light += c.r > 150 && c.g > 150 && c.b > 150;
      return light;
    };
    // Clearing first shows that the row is dark without a text, so the light pixels found later
    // must come from the one set below.
    setters[i].set("");
    display_test::Pump(30);
    EXPECT_EQ(light_pixels(), 0);
    setters[i].set("WWWW MMMM");
    EXPECT_EQ(setters[i].get(), "WWWW MMMM");
    display_test::Pump(30);
    EXPECT_GT(light_pixels(), 5);
  }
  hud->SetIteration(2, 3);
  EXPECT_EQ(hud->GetIteration(), "2/3");
}

TEST_F(HudTest, SlideRulesForShowAndSlideOutAtEveryStage) {
  // Slides at their real pace, so the test can act in the middle of one.
  ScopedEnv real_time("VANTREL_TIME_SCALE", "1");
  HUD* hud = MakeHud();
  const int height = hud->GetSize().y;
  // SlideOut on a hidden HUD changes nothing.
  EXPECT_TRUE(hud->SlideOut());
  display_test::Pump(50);
  EXPECT_FALSE(hud->IsShown());
  EXPECT_FALSE(hud->IsSliding());

  // SlideOut during the slide-in turns it round from where it is.
  hud->Show(true);
  // The slide starts at minus the height, so this waits until it has moved more than 10 pixels and
  // is surely under way.
  ASSERT_TRUE(display_test::WaitUntil([&] { return hud->GetPosition().y > -height + 10; }));
  hud->SlideOut();
  const int turned_at = hud->GetPosition().y;
  display_test::Pump(20);
  // Equality is allowed because no slide step may have come yet; what must not happen is the HUD
  // moving further down.
  EXPECT_LE(hud->GetPosition().y, turned_at);
  ASSERT_TRUE(display_test::WaitUntil([hud] { return !hud->IsShown(); }, 30000));

  // Show on a resting HUD does not move it.
  ShowResting();
  hud->Show(true);
  EXPECT_FALSE(hud->IsSliding());
  display_test::Pump(50);
  EXPECT_EQ(hud->GetPosition().y, 0);

  // Show during the slide-out stops it where it is, still shown.
  hud->SlideOut();
  // Waits until the HUD is visibly off its resting place, so that stopping there can be told from
  // never having left.
  ASSERT_TRUE(display_test::WaitUntil([&] { return hud->GetPosition().y < -10; }));
  hud->Show(true);
  const int stopped_at = hud->GetPosition().y;
  display_test::Pump(50);
  EXPECT_EQ(hud->GetPosition().y, stopped_at);
  EXPECT_TRUE(hud->IsShown());
}

TEST_F(HudTest, ProgressIsClampedIntoTheBar) {
  HUD* hud = MakeHud();
  // The highest value is one below the range of 1000: 1000 and 5000 both end at 999, and -3 is
  // raised to 0. SetProgress returns the clamped value, the same one GetProgress reports.
  const std::pair<int, int> cases[] = {{0, 0}, {500, 500}, {999, 999}, {1000, 999}, {5000, 999}, {-3, 0}};
  for (const auto& [value, shown] : cases) {
    EXPECT_EQ(hud->SetProgress(value), shown) << value;
    EXPECT_EQ(hud->GetProgress(), shown) << value;
  }
  ui::ProgressBar* bar = dynamic_cast<ui::ProgressBar*>(hud->FindWindowByName("progressbar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetRange(), 1000);
  bar->SetValue(999);
  // Even the highest value does not fill all 323 pixels.
  EXPECT_EQ(bar->FilledWidth(323), 319);
  bar->SetValue(0);
  EXPECT_EQ(bar->FilledWidth(323), 0);
  // A bar of a single step never divides by zero.
  ui::ProgressBar single(hud, wxID_ANY, 1, 5);
  EXPECT_EQ(single.GetValue(), 0);
  EXPECT_EQ(single.FilledWidth(100), 0);
}

TEST_F(HudTest, LongTextsAreCutAtTheEndWithoutEllipsis) {
  HUD* hud = MakeHud();
  // 41 characters and 200 more, far wider than the 340-pixel HUD.
  const wxString long_text(wxString("Compression of a very long scenario name ") + wxString('x', 200));
  hud->SetStatus(long_text);
  // Only the drawn text is cut; the getter still returns the whole one.
  EXPECT_EQ(hud->GetStatusValue(), long_text);
  for (wxWindow* child : hud->GetChildren()) {
    auto* value = dynamic_cast<ui::wxStaticTextClipped*>(child);
    if (value == nullptr || value->GetLabel() != long_text) continue;
    const wxString shown = value->GetShownLabel();
    EXPECT_LT(shown.length(), long_text.length());
    EXPECT_TRUE(long_text.StartsWith(shown));
    EXPECT_FALSE(shown.Contains(wxString::FromUTF8("…")));
    wxClientDC dc(value);
    dc.SetFont(value->GetFont());
    // Measured in the value's own font, the cut text must end at least 8 pixels before the HUD's
    // right edge.
    EXPECT_LE(dc.GetTextExtent(shown).x, hud->GetSize().x - value->GetPosition().x - 8);
  }
}

TEST_F(HudTest, LabelsAndScenariosAreTranslatedAndPicturesFallBackToEnglish) {
  // The language row ties the id 1036 to the name of the column that translations are read from.
  // Both inserts and the variable must be in place before Initialize, and the HUD is made after it
  // so that its labels come out in French.
  ASSERT_EQ(core::ExecuteSql("INSERT INTO language (lcid, language) VALUES (1036, 'french')"), 0);
  ASSERT_EQ(core::ExecuteSql("INSERT INTO translate (english, french) VALUES ('Project', 'Projet'), "
                             "('Scenario', 'Scénario'), ('Compression', 'Compression FR')"),
            0);
  ScopedEnv french(core::kUiLanguageIdVariable, "1036");
  core::Language::Initialize();
  ASSERT_EQ(core::Language::GetLanguage(), "french");
  HUD* hud = MakeHud();
  // There is no "french" picture folder: the English outline is used.
  EXPECT_EQ(hud->GetShapePicturePath(), Images() + "/english/hud-overlap.png");
  EXPECT_TRUE(hud->IsShaped());
  std::vector<wxString> labels;
  for (wxWindow* child : hud->GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(child)) labels.push_back(text->GetLabel());
  }
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Projet:"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), wxString::FromUTF8("Scénario:")), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Status:"), labels.end());  // no translation: as it is
  hud->SetScenario("Compression");
  EXPECT_EQ(hud->GetScenario(), "Compression FR");
  // The whole text is the key. "Compression" has a row, but with the suffix nothing matches, so
  // the text passes through unchanged rather than being translated in part.
  hud->SetScenario("Compression (1 retry)");
  EXPECT_EQ(hud->GetScenario(), "Compression (1 retry)");
  core::Language::Initialize();
}

TEST_F(HudTest, AMissingOrBrokenPictureOrFontLeavesAPlainWindowAndWarns) {
  const std::string picture = Images() + "/english/hud-overlap.png";
  struct Case {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"missing", [&] { ::unlink(picture.c_str()); }},
      {"not a picture", [&] { testing_support::WriteTextFile(picture, "this is not a PNG"); }},
  };
  // Each case damages the files before the HUD is made, since its constructor loads them. The
  // second case writes the picture anew after the first removed it; the font is already gone by
  // then, so that second unlink has nothing to do.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    ::unlink((Images() + "/fonts/NotoSans-Bold.ttf").c_str());
    // Must exist before MakeHud, because the font warning is logged while the HUD is being built.
    LogCapture log;
    HUD* hud = MakeHud();
    EXPECT_FALSE(hud->IsShaped());
    EXPECT_TRUE(log.Has(wxLOG_Warning, "HUD::BuildFonts: Failed to load font " + Images() + "/fonts/NotoSans-Bold.ttf"));
    // Without outline and font the HUD still slides in and keeps its full width.
    ShowResting();
    EXPECT_EQ(display_test::FindWindow("HUD").width, 340);
    // Every case needs its own HUD. Clearing the pointer keeps TearDown from destroying this one
    // again, and pumping lets the deferred deletion happen before the next window named "HUD" is
    // looked up.
    hud_->Destroy();
    hud_ = nullptr;
    display_test::Pump(20);
  }
}

}  // namespace
