// The screen-capture and display-check requests on the test's own X screen
// (1024 x 768, see own_display.sh).

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <memory>
#include <string>

#include "core/xml/xml2_document.h"
#include "harness/action_factory.h"
#include "support/log_capture.h"
#include "support/screen_support.h"
#include "support/test_environment.h"

namespace {

using display_test::Point;
using display_test::Rgb;
using protocol::MessageData;
using testing_support::LogCapture;
using testing_support::ScopedEnv;

// The size cases below repeat these numbers as text, so a change of screen size has to be made in
// both places.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Runs a request's action (no handler: it completes synchronously) and
// answers its response.
MessageData Answer(const MessageData& request) {
  std::unique_ptr<harness::Action> action(harness::ActionFactory::Create(request, nullptr, 0));
  action->Run();
  // The response type follows from the request's: 4111 is answered by 8207 and 4124 by 8220.
  MessageData response(MessageData::RequestToResponse(request.GetType()));
  action->WriteResponse(&response);
  return response;
}

std::string Text(const MessageData& record, const char* name) {
  // The placeholder survives when the field is absent, which lets callers tell a missing field
  // from one that is present but empty.
  wxString value = "<missing>";
  record.GetString(name, &value);
  return value.utf8_string();
}

// A borderless window of four coloured blocks, each 120 x 80, at (100, 60).
class ColouredBlocks {
 public:
  static constexpr int kX = 100, kY = 60, kBlockW = 120, kBlockH = 80;
  // In block order, row by row: red and green on top, blue and white below.
  static inline const Rgb kColours[4] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {255, 255, 255}};

  ColouredBlocks() {
    // With no border the panels start exactly at (kX, kY), so Centre can compute screen positions;
    // staying on top keeps other windows from covering them.
    frame_ = new wxFrame(nullptr, wxID_ANY, "blocks", wxPoint(kX, kY), wxSize(2 * kBlockW, 2 * kBlockH),
                         wxBORDER_NONE | wxSTAY_ON_TOP);
    for (int i = 0; i < 4; ++i) {
      // i % 2 picks the column and i / 2 the row, so block 3 sits at (120, 80) inside the frame.
      // The frame owns the panels and deletes them with itself.
      auto* block = new wxPanel(frame_, wxID_ANY, wxPoint((i % 2) * kBlockW, (i / 2) * kBlockH),
                                wxSize(kBlockW, kBlockH));
      block->SetBackgroundColour(wxColour(kColours[i].r, kColours[i].g, kColours[i].b));
    }
    frame_->Show();
    frame_->Update();
  }
  // Destroy only queues a top-level window for deletion, so events are pumped afterwards to let it
  // go before the next test looks at the screen.
  ~ColouredBlocks() { frame_->Destroy(); display_test::Pump(20); }
  // The middle of block i on the screen.
  static Point Centre(int i) { return {kX + (i % 2) * kBlockW + kBlockW / 2, kY + (i / 2) * kBlockH + kBlockH / 2}; }
  // The screen shows the blocks (xwd's view), after the server drew them.
  static bool Shown() {
    std::vector<Point> points;
    for (int i = 0; i < 4; ++i) points.push_back(Centre(i));
    // One screenshot serves all four points, so the colours belong to the same moment.
    display_test::Screenshot shot = display_test::TakeScreenshot(points);
    for (int i = 0; i < 4; ++i) {
      // No tolerance here, unlike the JPEG checks below: the blocks count as shown only when the
      // colours match exactly.
      if (!shot.colours[i].Near(kColours[i], 0)) return false;
    }
    return true;
  }

 private:
  wxFrame* frame_;
};

TEST(ScreenCaptureTest, CapturesTheWholeScreenWithTheWindowsPixelsInPlace) {
  ColouredBlocks blocks;
  // Painting reaches the screen some time after Update returns, so the capture must wait until the
  // blocks can really be seen.
  ASSERT_TRUE(display_test::WaitUntil([] { return ColouredBlocks::Shown(); }, 20000)) << "the window never showed";

  MessageData response = Answer(MessageData(4111));
  EXPECT_EQ(response.GetType(), 8207);
  EXPECT_EQ(Text(response, "status"), "0");
  core::Xml2Document document;
  ASSERT_TRUE(response.GetXml("image", &document));
  EXPECT_EQ(document.GetRoot().GetName(), "bitmap");
  wxImage picture = document.ToImage();
  ASSERT_TRUE(picture.IsOk());
  EXPECT_EQ(picture.GetWidth(), kScreenWidth);
  EXPECT_EQ(picture.GetHeight(), kScreenHeight);
  // JPEG keeps solid blocks close to their colour away from the edges.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The offsets stay 20 pixels inside each block's edges: block 0 covers x 100 to 219 and y 60
    // to 139, and is sampled at (160, 100), (120, 80) and (200, 120).
    for (const Point& p : {ColouredBlocks::Centre(i), Point{ColouredBlocks::Centre(i).x - 40, ColouredBlocks::Centre(i).y - 20},
                           Point{ColouredBlocks::Centre(i).x + 40, ColouredBlocks::Centre(i).y + 20}}) {
      Rgb seen{picture.GetRed(p.x, p.y), picture.GetGreen(p.x, p.y), picture.GetBlue(p.x, p.y)};
      EXPECT_TRUE(seen.Near(ColouredBlocks::kColours[i], 16)) << seen << " at " << p.x << "," << p.y;
    }
  }
  // Outside the window the capture agrees with xwd's screenshot.
  const Point outside[] = {{20, 20}, {700, 500}, {1000, 740}};
  // The points keep the order of outside, so shot.colours[i] belongs to outside[i]. All three lie
  // clear of the blocks, which end at x 339 and y 219.
  display_test::Screenshot shot = display_test::TakeScreenshot({outside[0], outside[1], outside[2]});
  for (int i = 0; i < 3; ++i) {
    Rgb seen{picture.GetRed(outside[i].x, outside[i].y), picture.GetGreen(outside[i].x, outside[i].y),
             picture.GetBlue(outside[i].x, outside[i].y)};
    EXPECT_TRUE(seen.Near(shot.colours[i], 16)) << seen << " vs xwd " << shot.colours[i];
  }
}

TEST(ScreenCaptureTest, NoDisplayAnswersStatusOneWithoutText) {
  // The toolkit is already connected to the real screen and stays so; status 1 shows that the
  // capture goes by the variable's value when it runs.
  ScopedEnv no_display("DISPLAY", ":65000");
  MessageData response = Answer(MessageData(4111));
  EXPECT_EQ(Text(response, "status"), "1");
  // The field is present but empty; an absent one would read "<missing>".
  EXPECT_EQ(Text(response, "errormessage"), "");
}

TEST(VerifySettingsTest, ComparesTheScreenWithTheRunsSize) {
  display_test::Geometry root = display_test::RootWindow();
  // The cases below are written for this size, so on another screen their results would mean
  // nothing.
  ASSERT_EQ(root.width, kScreenWidth);
  ASSERT_EQ(root.height, kScreenHeight);
  struct Case {
    const char* name;
    const char* width;  // nullptr: not in the request
    const char* height;
    const char* nosysinfo;
    const char* status;
    const char* message;
    // False also means that the skip line is expected in place of the size line.
    bool logs_sizes;
  } cases[] = {
      {"the same size", "1024", "768", nullptr, "0", "<missing>", true},
      {"another height", "1024", "1200", nullptr, "1015", "Screen resolution mismatch", true},
      {"another width", "1920", "768", "false", "1015", "Screen resolution mismatch", true},
      {"no size in the request", nullptr, nullptr, nullptr, "1015", "Screen resolution mismatch", true},
      {"skipped", "1", "2", "true", "0", "<missing>", false},
  };
  // The skipped case asks for 1 x 2, which cannot match, so its status 0 can only come from
  // skipping. A nosysinfo of "false" compares just as an absent one does.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageData request(4124);
    if (c.width != nullptr) request.SetString("originalwidth", c.width);
    if (c.height != nullptr) request.SetString("originalheight", c.height);
    if (c.nosysinfo != nullptr) request.SetString("nosysinfo", c.nosysinfo);
    // A new capture for each case, in place before the action runs, keeps one case's lines from
    // satisfying the next.
    LogCapture log;
    MessageData response = Answer(request);
    EXPECT_EQ(response.GetType(), 8220);
    EXPECT_EQ(Text(response, "status"), c.status);
    EXPECT_EQ(Text(response, "errormessage"), c.message);
    EXPECT_EQ(log.Has(wxLOG_Status, "Current screen resolution: 1024 x 768"), c.logs_sizes);
    EXPECT_EQ(log.Has(wxLOG_Status, "Skipping Verify..."), !c.logs_sizes);
  }
}

TEST(VerifySettingsTest, AScreenThatCannotBeReadGives1029AfterTenReadings) {
  // At this scale a wait of 2000 ms shrinks to 2 ms, which keeps repeated readings quick.
  ScopedEnv fast("VANTREL_TIME_SCALE", "1000");
  ScopedEnv no_display("DISPLAY", ":65000");
  MessageData request(4124);
  // The real screen's size is requested, so a mismatch (1015) is ruled out and 1029 must come from
  // the failed reading.
  request.SetInt("originalwidth", 1024);
  request.SetInt("originalheight", 768);
  LogCapture log;
  MessageData response = Answer(request);
  EXPECT_EQ(Text(response, "status"), "1029");
  EXPECT_EQ(Text(response, "errormessage"), "Error in obtaining screen resolution");
  // The size line is logged only once a size has been read.
  EXPECT_FALSE(log.Has(wxLOG_Status, "Current screen resolution"));
}

}  // namespace
