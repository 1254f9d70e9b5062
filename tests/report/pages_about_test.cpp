// The about page: two boxes of texts stored under fixed keys.

#include "pages_fixture.h"
#include "report/pages/page_builders.h"

namespace {

using pages_test::Markup;
using pages_test::PagesTest;
using report::Results::BuildAboutPage;
using Texts = std::vector<std::string>;

class AboutPageTest : public PagesTest {
 protected:
  // The translation table with its column of keys.
  void AddKeyedTexts() {
    Sql("INSERT INTO translate (original, english, french) VALUES "
        "('ZELKO_MISSION', 'Our mission & aim', 'Notre mission'), ('ZELKO_CHARTER', 'The charter', NULL), "
        "('ABOUT_CAL_TITLE', 'About <calibration>', 'Étalonnage'), ('ABOUT_CAL1', 'First', 'Premier');");
    core::Language::Initialize();
  }
};

TEST_F(AboutPageTest, TwoBoxesOfKeyedTexts) {
  AddKeyedTexts();
  const std::string text = BuildAboutPage(1, 1.0, true);
  Markup page(text);
  ASSERT_TRUE(page.ok()) << text;
  // One break before the first box, three between, none after the second.
  EXPECT_EQ(page.Count("/html/body/*"), 6u);
  EXPECT_EQ(page.Count("/html/body/*[1][self::br]"), 1u);
  EXPECT_EQ(page.Count("/html/body/*[position() >= 3 and position() <= 5][self::br]"), 3u);
  EXPECT_EQ(page.Count("/html/body/*[6][self::table]"), 1u);
  EXPECT_EQ(page.All("/html/body/table/@width"), (Texts{"555", "555"}));
  EXPECT_EQ(page.All("/html/body/table/@bgcolor"), (Texts{"#ecf0f1", "#ecf0f1"}));
  EXPECT_EQ(page.All("/html/body/table[1]/tbody/tr/td"), (Texts{"Our mission & aim", "The charter"}));
  // A key without a row shows the key itself.
  EXPECT_EQ(page.All("/html/body/table[2]/tbody/tr/td"), (Texts{"About <calibration>", "First", "ABOUT_CAL2"}));
  EXPECT_EQ(page.All("//tr[1]/td/b"), (Texts{"Our mission & aim", "About <calibration>"}));
  EXPECT_EQ(page.All("//font/@size"), (Texts{"9", "9", "9"}));
  EXPECT_EQ(page.All("//td/@valign"), (Texts{"left", "left", "left"}));
  EXPECT_EQ(Markup(BuildAboutPage(1, 0.5, true)).All("/html/body/table/@width"), (Texts{"277", "277"}));
  // No project data: another project gives the same markup.
  EXPECT_EQ(BuildAboutPage(42, 1.0, false), text);
}

TEST_F(AboutPageTest, OtherLanguagesChangeOnlyTheTexts) {
  AddKeyedTexts();
  const std::string english = BuildAboutPage(1, 1.0, true);
  UseFrench();
  const std::string french = BuildAboutPage(1, 1.0, true);
  Markup page(french);
  EXPECT_EQ(page.All("//td"), (Texts{"Notre mission", "ZELKO_CHARTER", "Étalonnage", "Premier", "ABOUT_CAL2"}));
  EXPECT_EQ(Markup(english).Count("//*"), page.Count("//*"));
  EXPECT_EQ(Markup(english).All("//@*"), page.All("//@*"));
}

TEST_F(AboutPageTest, WithoutAKeyColumnEveryBoxShowsItsKeys) {
  Markup page(BuildAboutPage(1, 1.0, true));
  EXPECT_EQ(page.All("//td"),
            (Texts{"ZELKO_MISSION", "ZELKO_CHARTER", "ABOUT_CAL_TITLE", "ABOUT_CAL1", "ABOUT_CAL2"}));
}

}  // namespace
