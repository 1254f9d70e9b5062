// The interface's resources: the fonts of each language added for the
// process, with the caller's warning for a file that cannot be added, and
// the toolkit's image handlers, each added once and quietly.

#include "ui/resources.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/log.h>

#include <string>

#include "core/translation/ui_fonts.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "tools/installation_pictures.h"

namespace {

using testing_support::LogCapture;

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(install::MakeInstallationPictures(benchmark_.path()).ok()); }
  std::string Font(const std::string& file) const { return benchmark_.path() + "/Images/fonts/" + file; }

  testing_support::TempDir benchmark_;
  testing_support::ScopedEnv benchmark_dir_{"BENCHMARK_DIR", benchmark_.path()};
};

TEST_F(ResourcesTest, FontsOfEachLanguageWarnWithTheCallersTagForAMissingFile) {
  struct Case {
    const char* language;  // null: the brand font
    const char* removed;   // null: every file is there
    const char* face;
  } cases[] = {
      {"english", nullptr, "NotoSans"},
      {"french", "NotoSans-Bold.ttf", "NotoSans"},
      {"chinese", "NotoSansCJKsc-Regular.otf", "NotoSansCJKsc"},
      {"japanese", "NotoSansCJKjp-Bold.otf", "NotoSansCJKjp"},
      {nullptr, nullptr, "Zelko"},
      {nullptr, "Zelko.ttf", "Zelko"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language ? c.language : "brand") + (c.removed ? " without " : " ") +
                 (c.removed ? c.removed : ""));
    if (c.removed != nullptr) ::unlink(Font(c.removed).c_str());
    LogCapture log;
    const wxFont font = c.language != nullptr ? ui::Resources::LoadTextFont(c.language, "Window::BuildFonts")
                                              : ui::Resources::LoadBrandFont("Window::BuildFonts");
    // The font is made all the same: the system stands in for a face it lacks.
    EXPECT_TRUE(font.IsOk());
    EXPECT_EQ(font.GetFaceName(), c.face);
    EXPECT_EQ(font.GetPointSize(), 12);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
    if (c.removed == nullptr) {
      EXPECT_FALSE(log.HasAny(wxLOG_Warning));
    } else {
      EXPECT_TRUE(log.Has(wxLOG_Warning, "Window::BuildFonts: Failed to load font " + Font(c.removed)));
      EXPECT_EQ(log.records().size(), 1u);
    }
  }
}

TEST_F(ResourcesTest, ImageHandlersAreAddedOnceAndQuietly) {
  ui::Resources::RegisterImageHandlers();
  for (wxBitmapType type : {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_TIFF}) {
    EXPECT_NE(wxImage::FindHandler(type), nullptr) << type;
  }
  const size_t count = wxImage::GetHandlers().GetCount();
  {
    // What a second registration through the toolkit alone would log.
    LogCapture log;
    wxInitAllImageHandlers();
    EXPECT_TRUE(log.Has(wxLOG_Debug, "duplicate image handler"));
  }
  EXPECT_EQ(wxImage::GetHandlers().GetCount(), count);

  // A handler gone (or one added alone by a reader elsewhere) is made good,
  // and the copies of the others leave no trace.
  ASSERT_TRUE(wxImage::RemoveHandler("GIF file"));
  LogCapture log;
  ui::Resources::RegisterImageHandlers();
  ui::Resources::RegisterImageHandlers();
  EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_GIF), nullptr);
  EXPECT_EQ(wxImage::GetHandlers().GetCount(), count);
  EXPECT_TRUE(log.records().empty());
}

TEST_F(ResourcesTest, PicturesAndIcons) {
  const std::string picture = benchmark_.path() + "/Images/english/hud-overlap.png";
  EXPECT_TRUE(ui::Resources::LoadPicture(picture).IsOk());
  EXPECT_TRUE(ui::Resources::ProgramIcon().IsOk());
  EXPECT_TRUE(ui::Resources::RunIcon().IsOk());
  LogCapture log;
  testing_support::WriteTextFile(picture, "this is not a PNG");
  EXPECT_FALSE(ui::Resources::LoadPicture(picture).IsOk());
  EXPECT_FALSE(ui::Resources::LoadPicture(picture + ".missing").IsOk());
  ::unlink((benchmark_.path() + "/Images/zelko-run-icon.png").c_str());
  EXPECT_FALSE(ui::Resources::RunIcon().IsOk());
  EXPECT_TRUE(log.records().empty());
}

}  // namespace
