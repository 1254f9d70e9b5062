// The one table of the program's fonts: the family each user-interface
// language gets, and that an installation holds every file it names, each
// with the font-description file beside it that names it to the report.

#include "core/translation/ui_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/test_environment.h"
#include "tools/installation_pictures.h"

namespace {

// Language names are matched by exact case: "Chinese" with a capital gets the same NotoSans
// fallback as an empty name, not the Chinese font.
TEST(UiFonts, FamilyPerLanguageComparedExactly) {
  struct Case {
    const char* language;
    const char* family;
    const char* regular;
    const char* bold;
  } cases[] = {
      {"english", "NotoSans", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf"},
      {"french", "NotoSans", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf"},
      {"", "NotoSans", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf"},
      {"chinese", "NotoSansCJKsc", "NotoSansCJKsc-Regular.otf", "NotoSansCJKsc-Bold.otf"},
      {"japanese", "NotoSansCJKjp", "NotoSansCJKjp-Regular.otf", "NotoSansCJKjp-Bold.otf"},
      {"Chinese", "NotoSans", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const core::FontFamily fonts = core::TextFontFamily(c.language);
    EXPECT_EQ(fonts.family, c.family);
    EXPECT_EQ(fonts.regular_file, c.regular);
    EXPECT_EQ(fonts.bold_file, c.bold);
  }
  // The brand font has no bold file, and an empty name says so. Code that collects font files must
  // leave that entry out, as the next test does.
  const core::FontFamily brand = core::BrandFontFamily();
  EXPECT_EQ(brand.family, "Zelko");
  EXPECT_EQ(brand.regular_file, "Zelko.ttf");
  EXPECT_EQ(brand.bold_file, "");
  // The extension, .ttf or .otf, is replaced by .xml; a name without one just gets .xml added.
  EXPECT_EQ(core::FontDescriptionFile("NotoSans-Bold.ttf"), "NotoSans-Bold.xml");
  EXPECT_EQ(core::FontDescriptionFile("NotoSansCJKjp-Regular.otf"), "NotoSansCJKjp-Regular.xml");
  EXPECT_EQ(core::FontDescriptionFile("plain"), "plain.xml");
}

TEST(UiFonts, TheInstallationHoldsEveryFileTheTableNames) {
  testing_support::TempDir benchmark;
  // Set before the pictures are made and the folder is asked for, because FontFolder resolves
  // below this directory. The variable and the directory last only as long as this test.
  testing_support::ScopedEnv benchmark_dir("BENCHMARK_DIR", benchmark.path());
  ASSERT_TRUE(install::MakeInstallationPictures(benchmark.path()).ok());
  EXPECT_EQ(core::FontFolder(), benchmark.path() + "/Images/fonts");
  std::vector<std::string> files;
  // These three languages reach the three different text families; French, for instance, would
  // only repeat the files of English.
  for (const char* language : {"english", "chinese", "japanese"}) {
    const core::FontFamily fonts = core::TextFontFamily(language);
    files.push_back(fonts.regular_file);
    files.push_back(fonts.bold_file);
  }
  // Only the regular file: the empty bold name would make the path below the font folder itself,
  // which is no regular file.
  files.push_back(core::BrandFontFamily().regular_file);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(platform::IsRegularFile(core::FontFolder() + "/" + file));
    // The description must name its font file exactly, in a file="..." attribute. The name is
    // searched with its quotes, so a longer name that merely contains it does not pass.
    const std::string description =
        testing_support::ReadTextFile(core::FontFolder() + "/" + core::FontDescriptionFile(file));
    EXPECT_NE(description.find("file=\"" + file + "\""), std::string::npos) << description;
  }
}

}  // namespace
