// The PDF kit's markup writer: small markups rendered by poppler (pdftoppm,
// at 72 dpi, so a pixel is a point, without anti-aliasing) and checked by
// where their colours land, independently decoded by png_probe.py.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "kits/pdf/pdf_document.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using kits::pdf::PdfDocument;
using testing_support::RunProcess;

// Writes markup into PDF documents, saves them, and compares the bounding boxes of flat colours on
// the rendered pages with coordinates worked out from the markup's widths, heights, spacing and
// padding. The layout cases are a table of data, run one by one on a new document with a footer
// hook. The other tests use the fixture's document, which already has a page and both faces.
// Find() and Pages() read the saved file and not the document in memory, so saving has to come
// first. Text and fonts are checked through poppler's text and font listings.
constexpr int kMargin = 28;  // 1 cm in points, as whole pixels

struct Rgb {
  int r, g, b;
};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kMagenta{255, 0, 255},
    kCyan{0, 255, 255}, kBlack{0, 0, 0};

// Where a colour lies on a rendered page: its bounding box (inclusive) and
// how many pixels hold it.
struct Box {
  int left = -1, top = -1, right = -1, bottom = -1, pixels = 0;
  // An absent colour leaves the edges at -1, for which width() and height() return 1, so ask
  // found() before trusting a size.
  bool found() const { return pixels > 0; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Lets a failed expectation print the whole box, not just the one edge that was compared.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.left << "," << b.top << " - " << b.right << "," << b.bottom << " px " << b.pixels << "]";
}

// Marks the foot of every page with a grey square, as a report's footer
// would write its page number: page breaks must run the hook.
class FooterDocument : public PdfDocument {
 public:
  FooterDocument() : PdfDocument(kits::pdf::Orientation::kPortrait, "pt", kits::pdf::PaperSize::kLetter) {}
  void Footer() override {
    // A negative position counts from the foot of the page: 792 - 20 = 772, the row where the
    // layout test looks for the square.
    SetY(-20);
    SetFillColour(128, 128, 128);
    Cell(10, 10, "", "", 0, "L", true);
  }
};
// Has to equal the fill colour set in Footer(). No layout case uses this grey, so a grey box can
// only be the footer.
constexpr Rgb kFooterGrey{128, 128, 128};

class MarkupWriterTest : public ::testing::Test {
 protected:
  // Leaves `doc_` with the regular face selected at size 10 and page 1 open, so tests can set a
  // position or write at once.
  void SetUp() override {
    ASSERT_TRUE(doc_.AddFont("NotoSans", "", kits_test::WriteFontDescription(dir_, "r.xml", kits_test::kNotoSansRegular)));
    ASSERT_TRUE(doc_.AddFont("NotoSans", "B", kits_test::WriteFontDescription(dir_, "b.xml", kits_test::kNotoSansBold)));
    ASSERT_TRUE(doc_.SetFont("NotoSans", "", 10));
    doc_.AddPage();
  }

  std::string Pdf() const { return dir_.File("out.pdf"); }

  // A failed ASSERT in a helper ends only the helper. The calling test goes on, and its later
  // checks then fail as well.
  void Save() { ASSERT_TRUE(doc_.SaveAsFile(Pdf())) << doc_.LastError(); }

  // Where each colour lies on a page, in one rendering of its left part
  // (where every case draws), which keeps the pure-python decoding short.
  std::vector<Box> Find(int page, const std::vector<Rgb>& colours) {
    // Named without an extension: pdftoppm appends ".png", and `-singlefile` keeps it from adding
    // a page number, so the picture is found at base + ".png".
    const std::string base = dir_.File("page" + std::to_string(page));
    // The crop is 400 pixels wide, so a shape that reaches further right is reported with 399 as
    // its right edge. Two of the layout cases expect exactly that. The height of 792 is the full
    // page, which keeps the footer in view.
    auto render = RunProcess({"pdftoppm", "-r", "72", "-aa", "no", "-aaVector", "no", "-png", "-singlefile", "-x", "0", "-y", "0",
                              "-W", "400", "-H", "792", "-f",
                              std::to_string(page), "-l", std::to_string(page), Pdf(), base});
    EXPECT_EQ(render.exit_code, 0) << render.errors;
    std::vector<std::string> argv = {"python3", std::string(VANTREL_KITS_TEST_DIR) + "/png_probe.py", "--boxes",
                                     base + ".png"};
    // Each colour becomes three arguments, and the answer has one line per colour in the same
    // order, so boxes[i] belongs to colours[i].
    for (const Rgb& c : colours) {
      for (int v : {c.r, c.g, c.b}) argv.push_back(std::to_string(v));
    }
    auto probe = RunProcess(argv);
    EXPECT_EQ(probe.exit_code, 0) << probe.errors;
    std::istringstream in(probe.output);
    std::vector<Box> boxes;
    std::string line;
    while (std::getline(in, line)) {
      Box box;
      std::istringstream fields(line);
      // For "none" the box keeps its defaults and is still added. Skipping it would shift the
      // boxes of the colours that follow.
      if (line != "none") fields >> box.left >> box.top >> box.right >> box.bottom >> box.pixels;
      boxes.push_back(box);
    }
    EXPECT_EQ(boxes.size(), colours.size()) << probe.output;
    // When the probe fails or prints too little, the missing entries become absent boxes. Callers
    // can then index by colour without reading past the end, and the failure above is already
    // recorded.
    boxes.resize(colours.size());
    return boxes;
  }
  Box Find(int page, Rgb colour) { return Find(page, std::vector<Rgb>{colour})[0]; }

  // Gives 0 when pdfinfo prints no page count, for instance because the file is missing, so the
  // comparison fails instead of the parsing. "Pages:" is 6 characters long, and stoi skips the
  // blanks after it and stops at the end of the number.
  int Pages() {
    auto info = RunProcess({"pdfinfo", Pdf()});
    const auto at = info.output.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.output.substr(at + 6));
  }

  // A PNG of one colour, `w` x `h` pixels.
  std::string Picture(const std::string& name, Rgb colour, int w, int h) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    // cairo takes channels from 0 to 1, so the division maps 255 to exactly 1.0 and the probe can
    // match the colour exactly.
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    cairo_paint(cr);
    // The surface is a separate object from its context and has to live on until the PNG is
    // written.
    cairo_destroy(cr);
    const std::string path = dir_.File(name);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
  }

  // Declared before `doc_` and therefore destroyed after it, so the folder object outlives the
  // document that was given font descriptions from it.
  testing_support::TempDir dir_;
  PdfDocument doc_{kits::pdf::Orientation::kPortrait, "pt", kits::pdf::PaperSize::kLetter};
};

// One colour's expected place on a page; `left` < 0: the colour is absent.
struct Place {
  int page;
  Rgb colour;
  // The far edges are written as start plus size, such as 28 + 200 = 228, without the minus one of
  // an inclusive box. The margin is also a fraction, 28.35 points, so edges seldom fall on whole
  // pixels. `slack` takes up both differences, and is larger where text height or scaling adds its
  // own rounding.
  int left, top, right, bottom;
  int slack = 1;  // pixels either way
};

struct LayoutCase {
  const char* name;
  std::string markup;
  // The exact number of pages. In the case of the row 1000 high, the 40-point row stays on page 1,
  // the tall one starts on page 2 and fills its 707 points, and the remaining 293 end on page 3 at
  // 28 + 293 = 321.
  int pages;
  // Only the listed colours are checked, each on its own page. To prove that a row moved, a case
  // lists its colour twice: absent on the old page and placed on the new one.
  std::vector<Place> places;
};

// Makes empty cells of a fixed height, to be set inside a table body by the caller. Rows of one
// colour that touch merge into a single box: seven rows of 90 from 28 end at 28 + 630 = 658.
std::string Rows(int count, int height, const char* colour) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    rows += "<tr><td bgcolor=\"" + std::string(colour) + "\" height=\"" + std::to_string(height) + "\"/></tr>";
  }
  return rows;
}

// The page's room below the top margin: 792 - 28.35 - 56.69 = 707 points;
// seven rows of 90 fit on it, an eighth does not.
std::vector<LayoutCase> LayoutCases(const std::string& yellow_40x30, const std::string& magenta_4x4) {
  // Left open so that each case can append its own attributes. Expected edges are sums. In the
  // first case the red cell starts after a spacing of 4 at 32 and is 90 wide, up to 122, and the
  // green one follows 4 further at 126. The picture lies 6 inside the red cell, at 38. Its height
  // of 30 plus twice the padding makes a row of 42, so the cells end at 74 and the table, one
  // spacing later, at 78.
  const std::string t = "<table border=\"0\" ";
  return {
      {"spacing, padding and a picture in a cell",
       t + "cellspacing=\"4\" cellpadding=\"6\" bgcolor=\"#0000ff\" width=\"200\"><colgroup><col width=\"90\"/>"
           "<col width=\"98\"/></colgroup><tbody><tr><td bgcolor=\"#ff0000\"><img src=\"" + yellow_40x30 +
           "\"/></td><td bgcolor=\"#00ff00\" height=\"30\"/></tr></tbody></table>",
       1,
       {{1, kBlue, 28, 28, 228, 78},
        {1, kRed, 32, 32, 122, 74},
        {1, kGreen, 126, 32, 224, 74},
        {1, kYellow, 38, 38, 78, 68}}},
      {"a centred table",
       t + "align=\"center\" width=\"40\" bgcolor=\"#0000ff\"><tbody><tr><td height=\"10\"/></tr></tbody></table>",
       1,
       {{1, kBlue, 286, 28, 326, 38}}},
      {"colspan",
       t + "cellspacing=\"2\" width=\"200\"><colgroup><col width=\"98\"/><col width=\"96\"/></colgroup><tbody>"
           "<tr><td colspan=\"2\" bgcolor=\"#ff0000\" height=\"10\"/></tr>"
           "<tr><td bgcolor=\"#00ff00\" height=\"10\"/><td bgcolor=\"#0000ff\" height=\"10\"/></tr></tbody></table>",
       1,
       {{1, kRed, 30, 30, 226, 40}, {1, kGreen, 30, 42, 128, 52}, {1, kBlue, 130, 42, 226, 52}}},
      {"rowspan",
       t + "width=\"100\"><colgroup><col width=\"50\"/><col width=\"50\"/></colgroup><tbody>"
           "<tr><td rowspan=\"2\" bgcolor=\"#ff0000\"/><td bgcolor=\"#00ff00\" height=\"20\"/></tr>"
           "<tr><td bgcolor=\"#0000ff\" height=\"30\"/></tr></tbody></table>",
       1,
       {{1, kRed, 28, 28, 78, 78}, {1, kGreen, 78, 28, 128, 48}, {1, kBlue, 78, 48, 128, 78}}},
      {"a table nested in a padded cell",
       t + "cellpadding=\"10\" bgcolor=\"#0000ff\" width=\"200\"><tbody><tr><td>" + t +
           "cellspacing=\"5\" bgcolor=\"#ff0000\" width=\"100\"><tbody><tr><td bgcolor=\"#00ff00\" height=\"20\"/>"
           "</tr></tbody></table></td></tr></tbody></table>",
       1,
       {{1, kBlue, 28, 28, 228, 78}, {1, kRed, 38, 38, 138, 68}, {1, kGreen, 43, 43, 133, 63}}},
      {"valign center, an empty bgcolor and a picture sized in points",
       t + "width=\"200\"><colgroup><col width=\"100\"/><col width=\"100\"/></colgroup><tbody><tr>"
           "<td valign=\"center\" height=\"60\" bgcolor=\"#00ff00\"><img src=\"" + magenta_4x4 +
           "\" width=\"20\" height=\"20\" align=\"center\"/></td><td bgcolor=\"\"/></tr></tbody></table>",
       1,
       {{1, kGreen, 28, 28, 128, 88}, {1, kMagenta, 28, 48, 48, 68, 3}, {1, kBlack, -1, 0, 0, 0}}},
      {"a picture wider than its column widens it, taking the room from the other columns",
       t + "cellpadding=\"5\" width=\"200\"><colgroup><col width=\"50\"/><col width=\"150\"/></colgroup><tbody>"
           "<tr><td><img src=\"" + magenta_4x4 + "\" width=\"80\" height=\"40\"/></td>"
           "<td bgcolor=\"#00ff00\" height=\"40\"/></tr></tbody></table>",
       1,
       {{1, kMagenta, 33, 33, 113, 73}, {1, kGreen, 118, 28, 228, 78}}},
      {"a picture shrinks to its column, keeping its proportions, where the others cannot give enough",
       t + "cellpadding=\"5\" width=\"70\"><colgroup><col width=\"50\"/><col width=\"20\"/></colgroup><tbody>"
           "<tr><td><img src=\"" + magenta_4x4 + "\" width=\"80\" height=\"40\"/></td>"
           "<td bgcolor=\"#00ff00\" height=\"40\"/></tr></tbody></table>",
       1,
       {{1, kMagenta, 33, 41, 83, 66, 2}, {1, kGreen, 88, 28, 98, 78}}},
      {"a table wider than the page keeps to the page's text area (555.25 of 600 points)",
       t + "cellspacing=\"0\" width=\"600\"><colgroup><col width=\"100\"/><col width=\"500\"/></colgroup><tbody>"
           "<tr><td bgcolor=\"#ff0000\" height=\"10\"/><td bgcolor=\"#00ff00\" height=\"10\"/></tr></tbody></table>",
       1,
       {{1, kRed, 28, 28, 120, 38}, {1, kGreen, 121, 28, 399, 38}}},
      {"a bare table as wide as the text area lines its cells up with the area's edges, as a shaded one does",
       t + "cellspacing=\"5\" width=\"555\"><colgroup><col width=\"200\"/><col width=\"355\"/></colgroup><tbody>"
           "<tr><td bgcolor=\"#ff0000\" height=\"10\"/><td bgcolor=\"#00ff00\" height=\"10\"/></tr></tbody></table>",
       1,
       {{1, kRed, 28, 33, 226, 43}, {1, kGreen, 231, 33, 399, 43}}},
      {"columns and spacing wider than their table share its width",
       t + "cellspacing=\"4\" width=\"200\"><colgroup><col width=\"100\"/><col width=\"100\"/></colgroup><tbody>"
           "<tr><td bgcolor=\"#ff0000\" height=\"10\"/><td bgcolor=\"#00ff00\" height=\"10\"/></tr></tbody></table>",
       1,
       {{1, kRed, 32, 32, 126, 42}, {1, kGreen, 130, 32, 224, 42}}},
      {"a nested table wider than its cell keeps to the cell",
       t + "cellpadding=\"10\" bgcolor=\"#0000ff\" width=\"200\"><tbody><tr><td>" + t +
           "cellspacing=\"0\" bgcolor=\"#ff0000\" width=\"200\"><tbody><tr><td height=\"20\"/>"
           "</tr></tbody></table></td></tr></tbody></table>",
       1,
       {{1, kBlue, 28, 28, 228, 68}, {1, kRed, 38, 38, 218, 58}}},
      {"a cell holding one blank is a line high",
       t + "cellspacing=\"0\" width=\"100\"><tbody><tr><td bgcolor=\"#ff0000\"> </td></tr></tbody></table>",
       1,
       {{1, kRed, 28, 28, 128, 42, 2}}},
      {"a row that does not fit moves to the next page",
       t + "width=\"100\"><tbody>" + Rows(7, 90, "#ff0000") + Rows(1, 90, "#00ffff") + "</tbody></table>",
       2,
       {{1, kRed, 28, 28, 128, 658}, {1, kCyan, -1, 0, 0, 0}, {2, kCyan, 28, 28, 128, 118}}},
      {"a row span group moves as a whole",
       t + "width=\"100\"><colgroup><col width=\"50\"/><col width=\"50\"/></colgroup><tbody>" +
           Rows(6, 90, "#ff0000") +
           "<tr><td rowspan=\"2\" bgcolor=\"#ff00ff\"/><td bgcolor=\"#0000ff\" height=\"90\"/></tr>"
           "<tr><td bgcolor=\"#00ffff\" height=\"90\"/></tr></tbody></table>",
       2,
       {{1, kRed, 28, 28, 78, 568}, {1, kMagenta, -1, 0, 0, 0}, {2, kMagenta, 28, 28, 78, 208},
        {2, kBlue, 78, 28, 128, 118}, {2, kCyan, 78, 118, 128, 208}}},
      {"a heading stays on the page of the table after it, which moves whole when a page holds it",
       t + "width=\"100\"><tbody>" + Rows(6, 90, "#ff0000") + "</tbody></table><h2>Heading</h2>" + t +
           "width=\"100\"><tbody>" + Rows(2, 90, "#00ffff") + "</tbody></table>",
       2,
       {{1, kRed, 28, 28, 128, 568}, {1, kCyan, -1, 0, 0, 0}, {1, kBlack, -1, 0, 0, 0},
        {2, kCyan, 28, 68, 128, 248, 8}}},
      {"only a row taller than a page is cut",
       t + "width=\"100\"><tbody>" + Rows(1, 40, "#00ff00") + Rows(1, 1000, "#ff0000") + "</tbody></table>",
       3,
       {{1, kGreen, 28, 28, 128, 68}, {1, kRed, -1, 0, 0, 0}, {2, kRed, 28, 28, 128, 735},
        {3, kRed, 28, 28, 128, 321}}},
  };
}

TEST_F(MarkupWriterTest, TablesLandWhereTheirAttributesPlaceThem) {
  const std::string yellow = Picture("yellow.png", kYellow, 40, 30);
  const std::string magenta = Picture("magenta.png", kMagenta, 4, 4);
  for (const LayoutCase& c : LayoutCases(yellow, magenta)) {
    SCOPED_TRACE(c.name);
    // A new document for each case, so each starts at the top of page 1 and no position carries
    // over. No page is added here, so WriteXml() has to open the first one itself.
    FooterDocument doc;
    ASSERT_TRUE(doc.AddFont("NotoSans", "", kits_test::WriteFontDescription(dir_, "r.xml", kits_test::kNotoSansRegular)));
    ASSERT_TRUE(doc.SetFont("NotoSans", "", 10));
    ASSERT_TRUE(doc.WriteXml(c.markup)) << doc.LastError();
    std::remove(Pdf().c_str());  // a save never replaces the case before
    ASSERT_TRUE(doc.SaveAsFile(Pdf())) << doc.LastError();
    EXPECT_EQ(Pages(), c.pages);
    for (int page = 1; page <= c.pages; ++page) {
      // The footer's grey takes index 0, with a null place beside it, so `colours`, `places` and
      // the boxes from Find() share one index and the case's own places start at 1. All colours of
      // a page are looked up in one call, which renders the page once.
      std::vector<Rgb> colours = {kFooterGrey};
      std::vector<const Place*> places = {nullptr};
      for (const Place& p : c.places) {
        // The comma keeps both additions under the one condition. If only one of them ran, the
        // lists would no longer line up.
        if (p.page == page) colours.push_back(p.colour), places.push_back(&p);
      }
      const std::vector<Box> boxes = Find(page, colours);
      // Checked on each page, the last one included, where no page break follows and the hook has
      // to run when the document is finished.
      EXPECT_NEAR(boxes[0].top, 772, 1) << "the footer of page " << page << boxes[0];
      for (size_t i = 1; i < places.size(); ++i) {
        const Place& p = *places[i];
        const Box& b = boxes[i];
        SCOPED_TRACE("page " + std::to_string(page) + " colour " + std::to_string(p.colour.r) + "," +
                     std::to_string(p.colour.g) + "," + std::to_string(p.colour.b));
        // A negative `left` asks for absence, so the other coordinates of that place are not
        // compared.
        if (p.left < 0) {
          EXPECT_FALSE(b.found()) << b;
          continue;
        }
        // Fatal on purpose of meaning: the edges of an absent box are all -1. It ends the whole
        // test, so the cases after it do not run.
        ASSERT_TRUE(b.found());
        EXPECT_NEAR(b.left, p.left, p.slack) << b;
        EXPECT_NEAR(b.top, p.top, p.slack) << b;
        EXPECT_NEAR(b.right, p.right, p.slack) << b;
        EXPECT_NEAR(b.bottom, p.bottom, p.slack) << b;
      }
    }
  }
}

TEST_F(MarkupWriterTest, FontsSizesColoursAndBoldComeFromTheMarkupInTheDocumentsFaces) {
  ASSERT_TRUE(doc_.WriteXml("<h2>Heading</h2><font color=\"#ff0000\" size=\"24\">HHHH</font><br/>"
                            "<font color=\"#0000ff\" size=\"10\">HHHH</font><br/>"
                            "<b><font color=\"#00ff00\" size=\"24\">HHHH</font></b><br/>"
                            "<font>R&amp;D &lt;Lab&gt; \"Q\"</font>"))
      << doc_.LastError();
  Save();
  // The boxes come back in the order asked for: red is the large text, blue the small and green
  // the bold.
  const std::vector<Box> boxes = Find(1, {kRed, kBlue, kGreen});
  const Box &large = boxes[0], &small = boxes[1], &bold = boxes[2];
  ASSERT_TRUE(large.found() && small.found() && bold.found()) << large << small << bold;
  // A capital H is 0.714 em high in these faces: 17 points at 24, 7 at 10.
  EXPECT_NEAR(large.height(), 17, 1.5) << large;
  EXPECT_NEAR(small.height(), 7, 1.5) << small;
  EXPECT_GT(large.top, kMargin + 20) << "below the heading";
  EXPECT_GT(small.top, large.bottom) << "the line break";
  // The letters and the size are the same as in the red text, so only thicker strokes can add
  // pixels. At least a quarter more is asked for, which rounding at the edges would not produce.
  EXPECT_GT(bold.pixels, large.pixels * 5 / 4) << "bold strokes are thicker" << bold << large;
  EXPECT_NEAR(bold.height(), 17, 1.5) << bold;

  auto text = RunProcess({"pdftotext", Pdf(), "-"});
  EXPECT_NE(text.output.find("Heading"), std::string::npos) << text.output;
  // The markup holds these characters as entities, so finding them plain shows that they were
  // decoded before they were drawn.
  EXPECT_NE(text.output.find("R&D <Lab> \"Q\""), std::string::npos) << text.output;
  // Only the document's own faces, embedded as subsets.
  auto fonts = RunProcess({"pdffonts", Pdf()});
  std::istringstream rows(fonts.output);
  std::string row;
  // The first two rows of pdffonts are its column titles and a dashed rule. They are skipped so
  // that `count` counts fonts only.
  std::getline(rows, row);
  std::getline(rows, row);
  int count = 0;
  bool regular = false, bolder = false;
  while (std::getline(rows, row)) {
    ++count;
    // The name of a subset font starts with a tag and a plus sign. The blank after the name keeps
    // a longer name with the same beginning from matching.
    regular = regular || row.find("+NotoSans-Regular ") != std::string::npos;
    bolder = bolder || row.find("+NotoSans-Bold ") != std::string::npos;
    // The columns for embedded and subset stand side by side, so both have to say yes.
    EXPECT_NE(row.find(" yes yes "), std::string::npos) << row;
  }
  // A substitute face picked for some character would appear as a third font.
  EXPECT_EQ(count, 2) << fonts.output;
  EXPECT_TRUE(regular && bolder) << fonts.output;
}

// The first table is 20 high and starts at 300, so writing ends at 320 with x back at the left
// margin. The second call changes only x, so its table has to start at 100 across and directly
// below the first.
TEST_F(MarkupWriterTest, WritingStartsAtTheCurrentPositionAndEndsBelowIt) {
  doc_.SetY(300);
  const std::string row = "<table border=\"0\" width=\"100\"><tbody><tr><td bgcolor=\"#ff0000\" height=\"20\"/></tr>"
                          "</tbody></table>";
  ASSERT_TRUE(doc_.WriteXml(row)) << doc_.LastError();
  EXPECT_NEAR(doc_.GetY(), 320, 0.3);
  EXPECT_NEAR(doc_.GetX(), doc_.GetLeftMargin(), 1e-9);
  doc_.SetX(100);
  std::string blue = row;
  // 7 is the length of "#ff0000", so the colour is swapped in place and the rest of the markup
  // stays the same.
  blue.replace(blue.find("#ff0000"), 7, "#0000ff");
  ASSERT_TRUE(doc_.WriteXml(blue)) << doc_.LastError();
  // Empty markup counts as success and not as an error, and it must not add a page.
  EXPECT_TRUE(doc_.WriteXml(""));
  EXPECT_EQ(doc_.PageNo(), 1);
  Save();
  const std::vector<Box> boxes = Find(1, {kRed, kBlue});
  EXPECT_NEAR(boxes[0].top, 300, 1) << boxes[0];
  EXPECT_NEAR(boxes[0].left, kMargin, 1) << boxes[0];
  EXPECT_NEAR(boxes[1].top, 320, 1) << boxes[1];
  EXPECT_NEAR(boxes[1].left, 100, 1) << "from the current x" << boxes[1];
  EXPECT_NEAR(boxes[1].width(), 100, 1) << boxes[1];
}

TEST_F(MarkupWriterTest, BadMarkupIsRefusedWithAReasonAndDrawsNothing) {
  const std::string red = "<table border=\"0\" width=\"100\"><tbody><tr><td bgcolor=\"#ff0000\" height=\"20\"/></tr>";
  // Each markup contains a complete red row, and in four of the five it comes before the error. A
  // writer that drew while it parsed would therefore leave red on the page. The one with the
  // DOCTYPE declares its entity and is still refused.
  for (const std::string& markup :
       {red + "</tbody>", red + "</tbody></table><", red + "</tbody></table>&nbsp;",
        std::string("<!DOCTYPE x [<!ENTITY e \"ee\">]><b>&e;</b>") + red + "</tbody></table>",
        red + "</tbody></table><b>unclosed"}) {
    SCOPED_TRACE(markup);
    const double y = doc_.GetY();
    EXPECT_FALSE(doc_.WriteXml(markup));
    EXPECT_NE(doc_.LastError().find("not well-formed"), std::string::npos) << doc_.LastError();
    // Compared exactly, because a refused markup must leave the position untouched rather than
    // nearly so.
    EXPECT_EQ(doc_.GetY(), y);
  }
  EXPECT_EQ(doc_.PageNo(), 1);
  Save();
  // All five markups went to the same document, so one look at its only page covers them together.
  EXPECT_FALSE(Find(1, kRed).found());
}

// The shape of the report's longest page: formatted (indented) markup, a
// heading, a main table with colour bands, data rows, spacer rows and section
// rows that nest a table with an icon. Every row lands whole on one page.
TEST_F(MarkupWriterTest, AReportSizedTableBreaksOnlyBetweenRowsAndLosesNothing) {
  const std::string icon = Picture("icon.png", kMagenta, 27, 27);
  std::string markup =
      "<h2>System Information Comparison Table</h2>\n<br/>\n"
      "<table border=\"0\" cellspacing=\"1\" cellpadding=\"5\" align=\"center\" bgcolor=\"#ecf0f1\" width=\"555\">\n"
      "  <colgroup>\n    <col width=\"155\"/>\n    <col width=\"199\"/>\n    <col width=\"199\"/>\n  </colgroup>\n"
      "  <tbody>\n    <tr>\n      <td bgcolor=\"#737cb3\"/>\n      <td bgcolor=\"#0070c0\"/>\n"
      "      <td bgcolor=\"\"/>\n    </tr>\n";
  // Ninety data rows, with a section row ahead of each fifteenth, which makes six sections. The
  // number in each text makes it unique, so that a lost or repeated row can be told from its
  // neighbours.
  for (int i = 1; i <= 90; ++i) {
    if (i % 15 == 0) {
      // The nested table asks for 555, the width of the outer table, although its cell is narrower
      // by spacing and padding, so it has to be fitted to the cell.
      markup += "    <tr>\n      <td colspan=\"3\" align=\"right\" valign=\"center\">\n"
                "        <table border=\"0\" cellpadding=\"0\" width=\"555\">\n"
                "          <colgroup><col width=\"33\"/><col width=\"521\"/></colgroup>\n"
                "          <tbody><tr><td align=\"left\" valign=\"center\"><img src=\"" + icon +
                "\" width=\"27\" height=\"27\" align=\"left\"/></td>\n"
                "            <td align=\"left\" valign=\"center\"><font color=\"#6d7b8a\" size=\"12\"><b>Section " +
                std::to_string(i) + "</b></font></td></tr></tbody>\n        </table>\n      </td>\n    </tr>\n";
    }
    markup += "    <tr>\n      <td align=\"left\" bgcolor=\"#EFEFEF\">  Label" + std::to_string(i) +
              "</td>\n      <td align=\"center\" bgcolor=\"#F5F7F8\">Value" + std::to_string(i) +
              "</td>\n      <td valign=\"left\" align=\"center\" bgcolor=\"#EFEFEF\">Calibration" +
              std::to_string(i) + "</td>\n    </tr>\n";
  }
  markup += "  </tbody>\n</table>\n";
  ASSERT_TRUE(doc_.WriteXml(markup)) << doc_.LastError();
  const int pages = doc_.PageNo();
  // With fewer pages the table would hardly break, and the checks below would prove little.
  EXPECT_GE(pages, 3);
  Save();
  std::string all;
  for (int page = 1; page <= pages; ++page) {
    all += RunProcess({"pdftotext", "-layout", "-f", std::to_string(page), "-l", std::to_string(page), Pdf(), "-"})
               .output;
  }
  // How often `text` stands in `all` as a whole word.
  auto count = [&all](const std::string& text) {
    int n = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
      // Adds 1 when the match ends the text or no digit follows, so "Label1" is not counted inside
      // "Label10". The cast is needed because isdigit is undefined for negative values, which a
      // plain char can hold in UTF-8 text.
      n += at + text.size() == all.size() || !std::isdigit(static_cast<unsigned char>(all[at + text.size()]));
    }
    return n;
  };
  for (int i = 1; i <= 90; ++i) {
    for (const std::string& word : {"Label", "Value", "Calibration"}) {
      // Exactly one: 0 would mean a row lost at a page break, and 2 a row drawn on both pages.
      EXPECT_EQ(count(word + std::to_string(i)), 1) << word << i;
    }
  }
  EXPECT_NE(all.find("Section 45"), std::string::npos);
  // Each page's table part starts right at the top margin (no row was cut).
  for (int page = 2; page <= pages; ++page) {
    // This is the outer table's background, which shows in the spacing above a page's first row,
    // so it has to begin at the margin. Page 1 is left out because the heading stands above the
    // table there.
    EXPECT_NEAR(Find(page, Rgb{0xec, 0xf0, 0xf1}).top, kMargin, 1) << "page " << page;
  }
}

}  // namespace
