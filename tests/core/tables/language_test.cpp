/*
 * Checks how the interface language is chosen and used. A locale name or an override variable
 * gives a Windows language id, the language table turns the id into a name, and the name picks a
 * column of the translate table and an image folder. The choice is kept process-wide, so a test
 * that depends on it sets the environment first and then calls Initialize.
 */
#include <gtest/gtest.h>

#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "platform/files.h"
#include "records_test_support.h"

namespace {

using core::Language;
using records_test::RecordsTest;
using testing_support::ScopedEnv;

class LanguageTest : public RecordsTest {
 protected:
  // The base class runs Initialize before these rows exist, so tests that need a language run it
  // again.
  void SetUp() override {
    RecordsTest::SetUp();
    // The ids are decimal here: 1036 is 0x040C. Japanese gets a row but no translations, and Start
    // occurs twice, for the tests of fallback and first match.
    Sql("INSERT INTO language (lcid, language) VALUES (1036, 'french'), (1031, 'german'), (1041, 'japanese');"
        "INSERT INTO translate (english, french, german) VALUES "
        "('Error occurred', 'Une erreur s''est produite', 'Fehler aufgetreten'),"
        "('Start', 'Démarrer', NULL),"
        "('Start', 'Commencer', 'Los'),"
        "('Operating System', 'Système d''exploitation', 'Betriebssystem');");
  }
};

TEST_F(LanguageTest, UiLanguageIdFromTheLocale) {
  // The part after a dot or an @ does not change the id. fr_CA has an id of its own, de_LU shares
  // 0x0407 with de_DE, and an unknown name such as xx_YY gives US English, 0x0409.
  struct Case {
    const char* locale;
    int id;
  } cases[] = {
      {"fr_FR.UTF-8", 0x040C}, {"fr_CA.UTF-8", 0x0C0C}, {"de_AT@euro", 0x0C07}, {"de_LU.UTF-8", 0x0407},
      {"ja_JP.eucJP", 0x0411}, {"pt_BR", 0x0416},        {"zh_TW.UTF-8", 0x0404}, {"C", 0x0409},
      {"POSIX", 0x0409},       {"xx_YY", 0x0409},        {"en_GB.UTF-8", 0x0809},
  };
  for (const Case& c : cases) EXPECT_EQ(core::LanguageIdForLocale(c.locale), c.id) << c.locale;

  ScopedEnv no_override(core::kUiLanguageIdVariable);
  ScopedEnv all("LC_ALL", "");
  ScopedEnv messages("LC_MESSAGES", "de_DE.UTF-8");
  ScopedEnv lang("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(core::GetUserDefaultUILanguage(), 0x0407);  // LC_MESSAGES before LANG
  {
    // The override wins over the locale and may be hexadecimal, as here, or decimal, as in the
    // tests below.
    ScopedEnv forced(core::kUiLanguageIdVariable, "0x0411");
    EXPECT_EQ(core::GetUserDefaultUILanguage(), 0x0411);
  }
  {
    // Text that is no number is ignored, so LC_MESSAGES decides again.
    ScopedEnv forced(core::kUiLanguageIdVariable, "not a number");
    EXPECT_EQ(core::GetUserDefaultUILanguage(), 0x0407);
  }
}

// A text without a result comes back unchanged. For German, Start meets the row with the NULL cell
// first, and the later row with Los is not tried.
TEST_F(LanguageTest, TranslatesByExactFirstMatch) {
  ScopedEnv forced(core::kUiLanguageIdVariable, "1036");
  Language::Initialize();
  ASSERT_EQ(Language::GetLanguage(), "french");
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"Error occurred", "english", "french", "Une erreur s'est produite"},
      {"Start", "english", "french", "Démarrer"},  // the first occurrence
      {"Start", "english", "german", "Start"},     // whose cell is empty
      {"start", "english", "french", "start"},     // case matters
      {"No translation here", "english", "french", "No translation here"},
      {"Error occurred", "english", "english", "Error occurred"},
      {"Error occurred", "english", "klingon", "Error occurred"},
      {"Error occurred", "", "french", "Error occurred"},
      {"", "english", "french", ""},
      {"Betriebssystem", "german", "english", "Operating System"},
  };
  for (const Case& c : cases) EXPECT_EQ(Language::Translate(c.text, c.from, c.to), c.result) << c.text;
}

TEST_F(LanguageTest, FallsBackToEnglish) {
  {
    ScopedEnv forced(core::kUiLanguageIdVariable, "1049");  // no row
    Language::Initialize();
    EXPECT_EQ(Language::GetLanguage(), "english");
  }
  {
    // A language with a row but no column keeps every text in English.
    ScopedEnv forced(core::kUiLanguageIdVariable, "1041");
    Language::Initialize();
    EXPECT_EQ(Language::GetLanguage(), "japanese");
    EXPECT_EQ(Language::Translate("Start", "english", Language::GetLanguage()), "Start");
  }
  // A failed lookup ends in English too and does not keep the Japanese chosen before.
  Sql("DROP TABLE language;");
  Language::Initialize();
  EXPECT_EQ(Language::GetLanguage(), "english");
  Sql("CREATE TABLE language (lcid INTEGER, language TEXT);");
}

TEST_F(LanguageTest, ImageFolderFallsBackToEnglish) {
  ScopedEnv forced(core::kUiLanguageIdVariable, "1036");
  Language::Initialize();
  std::string images = installation_.benchmark_dir() + "/Images";
  ASSERT_TRUE(platform::MakeDirectories(images + "/english").ok());
  EXPECT_EQ(Language::GetImageFolder(), images + "/english");
  // A present folder is used even when it lacks pictures.
  ASSERT_TRUE(platform::MakeDirectories(images + "/french").ok());
  // No new Initialize is needed, since the folder is looked for at each call.
  EXPECT_EQ(Language::GetImageFolder(), images + "/french");
}

}  // namespace
