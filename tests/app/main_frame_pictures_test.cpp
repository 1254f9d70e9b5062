// What the main window is drawn from: pictures by language with the
// "english" fallback, caption sizes by language, the energy-test mark, and
// the comparison chart's private picture file.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/widgets/static_bitmap_transparent.h"
#include "main_frame_fixture.h"
#include "support/process.h"

namespace {

using app::StandAloneFrame;
using main_frame_test::MainFrameTest;

// The point size of the caption on the run button.
int CaptionPoints(StandAloneFrame* frame) {
  wxWindow* button = frame->FindWindow(StandAloneFrame::kRunButtonId);
  if (button == nullptr || button->GetChildren().empty()) return -1;
  return button->GetChildren().front()->GetFont().GetPointSize();
}

TEST_F(MainFrameTest, CaptionSizeFollowsTheLanguage) {
  const std::pair<const char*, int> cases[] = {
      {"english", 16}, {"chinese", 16}, {"japanese", 16}, {"german", 13},  {"french", 13},
      {"spanish", 13}, {"portuguese", 13}, {"russian", 13}, {"polish", 13}, {"German", 16},
  };
  for (const auto& [language, points] : cases) {
    SCOPED_TRACE(language);
    EXPECT_EQ(app::CaptionPointSize(language), points);
    UseLanguage(language);
    EXPECT_EQ(CaptionPoints(MakeFrame()), points);
  }
}

// Captions are centred on the 220 x 50 button picture, overhanging it
// equally when larger.
TEST_F(MainFrameTest, CaptionsAreCentredOnTheButtonPicture) {
  StandAloneFrame* frame = MakeFrame();
  for (int id : {StandAloneFrame::kRunButtonId, StandAloneFrame::kSubmitButtonId, StandAloneFrame::kViewPdfButtonId}) {
    wxWindow* caption = frame->FindWindow(id)->GetChildren().front();
    const wxRect at = caption->GetRect();
    EXPECT_GT(at.width, 0);
    EXPECT_EQ(at.x, (220 - at.width) / 2) << id;
    EXPECT_EQ(at.y, (50 - at.height) / 2) << id;
  }
}

TEST_F(MainFrameTest, PicturesOfAMissingLanguageComeFromEnglish) {
  const std::string images = installation_->benchmark_dir() + "/Images";
  UseLanguage("german");
  EXPECT_EQ(MakeFrame()->pictures().background, images + "/english/backgrounds/background.png");
  EXPECT_EQ(frame_->pictures().exit_hover, images + "/english/buttons/exit_btn_hover.png");
  std::filesystem::copy(images + "/english", images + "/german", std::filesystem::copy_options::recursive);
  EXPECT_EQ(MakeFrame()->pictures().background, images + "/german/backgrounds/background.png");
  EXPECT_EQ(frame_->pictures().energy_test, images + "/german/buttons/energy_test_on.png");
}

TEST_F(MainFrameTest, EnergyMarkFollowsTheProjectsSetting) {
  Sql("INSERT INTO settings (project_id, name, value, defvalue) VALUES (7, 'power_test', '1', '0');");
  StandAloneFrame* frame = MakeFrame();
  frame->ShowEnergyTest(0);  // the global setting is off
  EXPECT_EQ(frame->energy_text(), nullptr);
  EXPECT_EQ(frame->energy_picture(), nullptr);
  frame->ShowEnergyTest(7);
  app::wxStaticTextTransparent* text = frame->energy_text();
  app::wxStaticBitmapTransparent* mark = frame->energy_picture();
  ASSERT_NE(text, nullptr);
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(text->IsShown());
  EXPECT_TRUE(mark->IsShown());
  EXPECT_EQ(text->GetLabel(), "Energy Test Enabled");
  EXPECT_EQ(text->GetPosition(), wxPoint(275, 304));
  EXPECT_EQ(mark->GetPosition(), wxPoint(275 + text->GetSize().x + 10, 304 - 8));
  frame->ShowEnergyTest(0);
  EXPECT_FALSE(text->IsShown());
  EXPECT_FALSE(mark->IsShown());
  frame->ShowEnergyTest(7);  // shown again, not made again
  EXPECT_EQ(frame->energy_text(), text);
  EXPECT_TRUE(text->IsShown());
  EXPECT_TRUE(mark->IsShown());
}

// The chart is a 450 x 230 PNG (its header read by python), in a file of
// its own in the temporary folder that goes with the window.
TEST_F(MainFrameTest, ChartPictureIsPrivateAndGoesWithTheWindow) {
  AddProject("PR,CR,RE", false, {{0, false, 1700}, {11, false, 900}});
  const std::string path = MakeFrame()->chart_path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(getenv("TMPDIR")));
  EXPECT_EQ(std::filesystem::path(path).extension(), ".png");
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto header = testing_support::RunProcess(
      {"python3", "-c",
       "import struct,sys; d=open(sys.argv[1],'rb').read(); "
       "assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n' and d[12:16]==b'IHDR'; print(*struct.unpack('>II', d[16:24]))",
       path});
  EXPECT_EQ(header.exit_code, 0) << header.errors;
  EXPECT_EQ(header.output, "450 230\n");
  // A second window has a picture of its own.
  StandAloneFrame* second = new StandAloneFrame(nullptr, wxID_ANY);
  const std::string second_path = second->chart_path();
  EXPECT_NE(second_path, path);
  second->Destroy();
  DestroyFrame();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(second_path));
}

// A picture whose window's process was killed, or ended by the machine's
// reboot, is held by nobody: the next window's picture removes it. One
// another window still holds (its lock taken) stays, and so does a file of
// the same shape the program did not make (it carries no mark of ours).
TEST_F(MainFrameTest, PicturesOfDeadWindowsGoWithTheNextOne) {
  AddProject("PR,CR,RE", false, {{0, false, 1700}});
  const std::string temp = getenv("TMPDIR");
  const std::string dead = temp + "/vantrel-chart-a1b2c3.png";
  const std::string live = temp + "/vantrel-chart-d4e5f6.png";
  const std::string users = temp + "/vantrel-chart-g7h8i9.png";
  for (const std::string& file : {dead, live, users}) std::ofstream(file) << "a picture";
  for (const std::string& file : {dead, live}) {
    const std::string name = std::filesystem::path(file).filename().string();
    ASSERT_EQ(0, ::setxattr(file.c_str(), "user.vantrel.held", name.data(), name.size(), 0));
  }
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(0, ::flock(held, LOCK_EX));
  const std::string path = MakeFrame()->chart_path();
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(users));
  EXPECT_TRUE(std::filesystem::exists(path));
  ::close(held);
  DestroyFrame();
  EXPECT_FALSE(std::filesystem::exists(path));
  ::unlink(live.c_str());
  ::unlink(users.c_str());
}

}  // namespace
