// The installation's check-mark pictures as ImageMagick reads them: the
// picture of a row without an item is blank (every pixel see-through), while
// those of a row with an item draw their mark.

#include "tools/installation_pictures.h"

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/test_environment.h"

namespace {

// The most opaque pixel's alpha, 0 (see-through) to 1, as convert reads it.
double MaxAlpha(const std::string& picture) {
  const testing_support::ProcessResult read =
      testing_support::RunProcess({"convert", picture, "-alpha", "extract", "-format", "%[fx:maxima]", "info:"});
  EXPECT_EQ(read.exit_code, 0) << read.errors;
  return read.exit_code == 0 ? std::stod(read.output) : -1;
}

TEST(InstallationPicturesTest, OnlyTheEmptyRowsCheckPictureIsBlank) {
  testing_support::TempDir dir;
  ASSERT_TRUE(install::MakeInstallationPictures(dir.path()).ok());
  const struct {
    const char* file;
    bool blank;
  } cases[] = {
      {"checkbox_empty.png", true},
      {"checkbox_selected.png", false},
      {"checkbox_not_selected.png", false},
      {"checkbox_not_available.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const double alpha = MaxAlpha(dir.path() + "/Images/english/buttons/" + c.file);
    if (c.blank) {
      EXPECT_EQ(alpha, 0.0);
    } else {
      EXPECT_EQ(alpha, 1.0);
    }
  }
}

}  // namespace
