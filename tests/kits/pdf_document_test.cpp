// The PDF kit's document, checked with poppler's and qpdf's tools.

#include "kits/pdf/pdf_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "font_fixture.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using kits::pdf::PdfDocument;
using testing_support::RunProcess;

// A document whose footer prints the page number centred near the bottom,
// the way the report's does.
class NumberedDocument : public PdfDocument {
 public:
  // With points as the unit, positions set here compare directly with the 612 x 792 figures the
  // PDF tools report.
  NumberedDocument() : PdfDocument(kits::pdf::Orientation::kPortrait, "pt", kits::pdf::PaperSize::kLetter) {}
  void Footer() override {
    // A negative value counts from the bottom edge: half of the 56.69 break margin puts the cell's
    // top at 792 - 28.35 = 763.65. That is already below the 735.31 break limit, so drawing the
    // footer must not itself break the page.
    SetY(-(GetBreakMargin() * 0.5));
    const double x = GetX();
    // The cell of width 0 reaches to the right margin. Starting it as far from the left edge as
    // that margin is from the right makes its centre the page's centre, 306, whatever the left
    // margin is.
    SetX(GetRightMargin());
    SetTextColour(128);
    Cell(0, 12, std::to_string(PageNo()), "", 0, "C");
    SetX(x);
  }
};

// Reads the bytes unchanged. A file that can't be opened gives an empty string rather than an
// error, so callers first assert that the file was written or compare the whole content.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a fresh folder and a document with its fonts loaded and NotoSans 10 selected.
// Members are destroyed in reverse order, so the folder outlives the document whose fonts were
// described there.
class PdfDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    regular_ = kits_test::WriteFontDescription(dir_, "NotoSans-Regular.xml", kits_test::kNotoSansRegular);
    bold_ = kits_test::WriteFontDescription(dir_, "NotoSans-Bold.xml", kits_test::kNotoSansBold);
    cjk_ = kits_test::WriteFontDescription(dir_, "NotoSansCJKsc-Regular.xml", kits_test::kNotoCjkRegular,
                                           kits_test::kCjkScFace);
    ASSERT_TRUE(doc_.AddFont("NotoSans", "", regular_)) << doc_.LastError();
    ASSERT_TRUE(doc_.AddFont("NotoSans", "B", bold_)) << doc_.LastError();
    ASSERT_TRUE(doc_.AddFont("NotoSansCJKsc", "", cjk_)) << doc_.LastError();
    ASSERT_TRUE(doc_.SetFont("NotoSans", "", 10));
  }
  std::string Pdf() const { return dir_.File("out.pdf"); }
  // Returns the tool's standard output. The exit code is only an EXPECT because gtest's ASSERT
  // needs a void function; after a failure the caller still gets whatever was printed.
  std::string Tool(const std::vector<std::string>& argv) {
    auto result = RunProcess(argv);
    EXPECT_EQ(result.exit_code, 0) << argv[0] << ": " << result.errors;
    return result.output;
  }

  testing_support::TempDir dir_;
  std::string regular_, bold_, cjk_;
  NumberedDocument doc_;
};

TEST_F(PdfDocumentTest, PagesInformationAndFootersShowInIndependentReaders) {
  // The ampersand, angle brackets and quotes must come back literally, neither escaped nor
  // dropped.
  doc_.SetTitle("R&D <Lab> \"Q\" Results");
  doc_.SetAuthor("Maker Bench 25");
  doc_.SetCreator("Maker Bench 25");
  doc_.AddPage();
  doc_.Cell(0, 12, "First page text", "", 1);
  doc_.AddPage();
  doc_.SetFont("NotoSans", "B", 12);
  doc_.Cell(0, 12, "Second page text", "", 1);
  EXPECT_EQ(doc_.PageNo(), 2);
  ASSERT_TRUE(doc_.SaveAsFile(Pdf())) << doc_.LastError();

  const std::string info = Tool({"pdfinfo", Pdf()});
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           R&D <Lab> \"Q\" Results"), std::string::npos) << info;
  EXPECT_NE(info.find("Author:          Maker Bench 25"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Maker Bench 25"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       612 x 792 pts (letter)"), std::string::npos) << info;
  EXPECT_NE(info.find("Encrypted:       no"), std::string::npos) << info;

  const std::string page1 = Tool({"pdftotext", "-f", "1", "-l", "1", Pdf(), "-"});
  const std::string page2 = Tool({"pdftotext", "-f", "2", "-l", "2", Pdf(), "-"});
  EXPECT_NE(page1.find("First page text"), std::string::npos);
  EXPECT_NE(page2.find("Second page text"), std::string::npos);
  // The footer's page number, centred about 28 pt above the bottom edge.
  const std::string boxes = Tool({"pdftotext", "-bbox", "-f", "2", "-l", "2", Pdf(), "-"});
  // The bracket before the 2 makes this match a word that is the number alone. Page 2 is the last
  // one, so this also shows that a footer needs no further AddPage after it.
  const auto word = boxes.find(">2</word>");
  ASSERT_NE(word, std::string::npos) << boxes;
  // Searches backwards from the match to the nearest opening tag, which leaves just that word's
  // attributes for sscanf; the 4 below counts the converted coordinates.
  const std::string line = boxes.substr(boxes.rfind("<word", word), word - boxes.rfind("<word", word));
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x_min, &y_min,
                        &x_max, &y_max), 4) << line;
  EXPECT_NEAR((x_min + x_max) / 2, 306, 2);
  // The tool measures y from the top: the cell starts at 763.65 and is 12 high, so its middle is
  // 769.65. The tolerance allows for glyphs not filling the cell evenly.
  EXPECT_NEAR((y_min + y_max) / 2, 792 - 28.35 + 6, 4);
}

TEST_F(PdfDocumentTest, FontsAreEmbeddedSubsetsAndChineseTextSurvives) {
  doc_.AddPage();
  doc_.Cell(0, 12, "Latin text", "", 1);
  doc_.SetFont("NotoSansCJKsc", "B", 12);  // no bold face: the regular one stands in
  doc_.Cell(0, 12, "测试报告", "", 1);
  ASSERT_TRUE(doc_.SaveAsFile(Pdf())) << doc_.LastError();

  std::istringstream fonts(Tool({"pdffonts", Pdf()}));
  std::string row;
  int rows = 0;
  bool cjk = false;
  std::getline(fonts, row);
  std::getline(fonts, row);  // the two heading lines
  while (std::getline(fonts, row)) {
    ++rows;
    std::istringstream fields(row);
    std::string name;
    fields >> name;
    // A subset's font name carries a tag and a plus sign, as in ABCDEF+NotoSans-Regular.
    EXPECT_NE(name.find('+'), std::string::npos) << "not a subset: " << row;
    EXPECT_NE(row.find(" yes yes "), std::string::npos) << "not embedded as a subset: " << row;
    cjk = cjk || name.find("NotoSansCJKsc") != std::string::npos;
  }
  // Without this, an empty font list would skip the loop and its checks unnoticed.
  EXPECT_GE(rows, 2);
  EXPECT_TRUE(cjk);
  const std::string text = Tool({"pdftotext", Pdf(), "-"});
  EXPECT_NE(text.find("测试报告"), std::string::npos) << text;
  EXPECT_NE(text.find("Latin text"), std::string::npos);
}

TEST_F(PdfDocumentTest, CellsBreakThePageAboveTheBreakMargin) {
  doc_.AddPage();
  // No AddPage follows, so Cell has to open the second page itself. The height allows 58.9 lines:
  // 0 to 57 stay on page 1 and the other 42 go to page 2, too few for a third.
  for (int i = 0; i < 100; ++i) doc_.Cell(0, 12, "Line " + std::to_string(i), "", 1);
  // (792 - 28.35 - 56.69) / 12 = 58 lines fit on a page.
  EXPECT_EQ(doc_.PageNo(), 2);
  ASSERT_TRUE(doc_.SaveAsFile(Pdf())) << doc_.LastError();
  const std::string page2 = Tool({"pdftotext", "-f", "2", "-l", "2", Pdf(), "-"});
  EXPECT_NE(page2.find("Line 58"), std::string::npos);
  EXPECT_EQ(page2.find("Line 57\n"), std::string::npos);
}

TEST_F(PdfDocumentTest, ProtectionIsAes128RevisionFourWithThePermissionsAndTheAttachmentIsExact) {
  const std::string xml = dir_.File("results.tmp");
  const std::string content = "<?xml version=\"1.0\"?>\n<results name=\"R&amp;D\">\xE6\xB5\x8B</results>\n";
  // The temporary stream closes at the end of this statement, so the content is on disk before
  // AttachFile needs it.
  std::ofstream(xml, std::ios::binary) << content;
  doc_.SetTitle("Protected");
  doc_.AddPage();
  doc_.Cell(0, 12, "Protected text", "", 1);
  const std::string owner = "0123456789abcdef0123456789abcdef";
  // The empty user password lets the tools below open the file without one, while the permissions
  // left out of the mask must show as not allowed.
  doc_.SetProtection(kits::pdf::kPermissionPrint | kits::pdf::kPermissionCopy |
                         kits::pdf::kPermissionPrintHighResolution,
                     "", owner);
  ASSERT_TRUE(doc_.AttachFile(xml, "results.xml", ""));
  ASSERT_TRUE(doc_.SaveAsFile(Pdf())) << doc_.LastError();

  // qpdf exits non-zero for warnings as well as errors, so Tool's exit check covers both.
  Tool({"qpdf", "--check", Pdf()});
  EXPECT_EQ(ReadAll(Pdf()).find(owner), std::string::npos) << "the owner password is in the file";
  const std::string encryption = Tool({"qpdf", "--show-encryption", Pdf()});
  // The line break after "User password = " proves that nothing follows it.
  for (const char* expected : {"R = 4", "stream encryption method: AESv2", "string encryption method: AESv2",
                               "print low resolution: allowed", "print high resolution: allowed",
                               "extract for any purpose: allowed", "modify document assembly: not allowed",
                               "modify forms: not allowed", "modify annotations: not allowed",
                               "modify other: not allowed", "User password = \n"}) {
    EXPECT_NE(encryption.find(expected), std::string::npos) << expected << " in\n" << encryption;
  }
  const std::string info = Tool({"pdfinfo", Pdf()});
  EXPECT_NE(info.find("Encrypted:       yes"), std::string::npos) << info;
  EXPECT_NE(info.find("AES"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Protected"), std::string::npos) << info;
  EXPECT_NE(Tool({"pdftotext", Pdf(), "-"}).find("Protected text"), std::string::npos);

  EXPECT_NE(Tool({"pdfdetach", "-list", Pdf()}).find("1: results.xml"), std::string::npos);
  const std::string saved = dir_.File("detached.xml");
  Tool({"pdfdetach", "-save", "1", "-o", saved, Pdf()});
  // Byte equality covers the entity, the non-ASCII bytes and the final newline.
  EXPECT_EQ(ReadAll(saved), content);
}

TEST_F(PdfDocumentTest, BadInputFailsWithAReasonAndLeavesNoFile) {
  EXPECT_FALSE(doc_.AttachFile(dir_.File("missing.xml"), "results.xml", ""));
  EXPECT_FALSE(doc_.SetFont("NoSuchFamily", "", 10));
  // A refused SetFont keeps the font that was selected before.
  EXPECT_EQ(doc_.GetFontFamily(), "NotoSans");
  std::ofstream(dir_.File("broken.xml")) << "<font-description/>";
  // Three different failures: no description, a description with nothing in it, and one naming a
  // font file that doesn't exist.
  for (const std::string& description : {dir_.File("absent.xml"), dir_.File("broken.xml"),
                                         kits_test::WriteFontDescription(dir_, "nofile.xml", dir_.File("none.ttf"))}) {
    EXPECT_FALSE(doc_.AddFont("Other", "", description)) << description;
    EXPECT_FALSE(doc_.LastError().empty());
  }
  // SetUp loaded this same description successfully, so the refusal isn't due to a bad file.
  EXPECT_FALSE(doc_.AddFont("NotoSans", "I", regular_));

  doc_.AddPage();
  const std::string unwritable = dir_.File("no-such-folder/out.pdf");
  EXPECT_FALSE(doc_.SaveAsFile(unwritable));
  EXPECT_FALSE(doc_.LastError().empty());
  // The -A option lists hidden names too, so a leftover partial file with out.pdf in its name
  // would be found.
  EXPECT_EQ(RunProcess({"ls", "-A", dir_.path() + "/"}).output.find("out.pdf"), std::string::npos);
  // The failed save above already closed the document, so even a writable path is refused now.
  EXPECT_FALSE(doc_.SaveAsFile(Pdf()));  // the document is closed
}

}  // namespace
