/*
 * Saves reports for made-up projects and judges what lands on disk: file names, folders left
 * empty, permissions, encryption, the attached XML and the page text. The fixture tests first make
 * a project and its scores in the database, then call the saving code, then inspect the result
 * through command line tools such as pdfinfo, qpdf and pdfdetach. The failure tests break a
 * folder, an environment variable or a table before saving, and expect a reason as well as no
 * leftovers. The last test needs no fixture and checks only how page markup is rewritten.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/tables/project.h"
#include "core/tables/scores.h"
#include "platform/files.h"
#include "report/markup_for_writer.h"
#include "report/pdf_doc.h"
#include "report/report_path.h"
#include "report/save_results.h"
#include "report_fixture.h"
#include "support/log_capture.h"

namespace report_test {
namespace {

// Reads in binary, so two results can be compared byte for byte. A file that cannot be opened
// reads as an empty string instead of failing here.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The value of "Key:   value" in a tool's listing.
std::string Field(const std::string& listing, const std::string& key) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    // The key must start the line and be followed at once by its colon. For "Page size" the first
    // 10 characters are compared, and the value starts at the first non-blank from index 10 on,
    // giving "612 x 792 pts (letter)".
    if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
    const size_t start = line.find_first_not_of(' ', key.size() + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  // An absent key gives a text that names it, which keeps it apart from a key whose value is empty
  // and makes the failed comparison readable.
  return "<no " + key + ">";
}

class SaveResultsTest : public ReportTest {
 protected:
  std::string TempFolder() const { return installation_->dir() + "/Tmp"; }
};

TEST_F(SaveResultsTest, TheReportIsProtectedAndCarriesTheSignedXml) {
  const int id = MakeProject("A/B: test", 1, "CMP");
  ASSERT_EQ(0, core::Scores::SetOverallPerformance(id, 321.0));
  std::string written;
  ASSERT_TRUE(report::SaveResults(id, "english", &written));
  // The file name loses the slash and the colon of "A/B: test" but keeps the blank, while the PDF
  // title and the XML below keep the name whole.
  const std::string pdf = DesktopResults() + "/AB test.pdf";
  EXPECT_EQ(pdf, written);
  EXPECT_EQ(std::vector<std::string>{"AB test.pdf"}, FilesIn(DesktopResults()));
  EXPECT_TRUE(FilesIn(TempFolder()).empty());

  ProcessResult info = RunProcess({"pdfinfo", pdf});
  ASSERT_EQ(0, info.exit_code) << info.errors;
  EXPECT_EQ("Corvane Vantrel 25 25.0 - A/B: test Results", Field(info.output, "Title"));
  EXPECT_EQ("Corvane Vantrel 25 25.0", Field(info.output, "Author"));
  EXPECT_EQ("Corvane Vantrel 25 25.0", Field(info.output, "Creator"));
  EXPECT_EQ("yes (print:yes copy:yes change:no addNotes:no algorithm:AES)", Field(info.output, "Encrypted"));
  EXPECT_EQ("612 x 792 pts (letter)", Field(info.output, "Page size"));

  ProcessResult check = RunProcess({"qpdf", "--check", pdf});
  EXPECT_EQ(0, check.exit_code) << check.output << check.errors;
  ProcessResult encryption = RunProcess({"qpdf", "--show-encryption", pdf});
  EXPECT_EQ(0, encryption.exit_code) << encryption.errors;
  // Each entry is looked for anywhere in qpdf's listing, so their order does not matter. Both
  // tools read the file without being given a password, yet changes, forms and annotations must be
  // listed as not allowed.
  for (const char* line : {"R = 4", "User password = ", "print low resolution: allowed",
                           "print high resolution: allowed", "extract for any purpose: allowed",
                           "modify document assembly: not allowed", "modify forms: not allowed",
                           "modify annotations: not allowed", "modify other: not allowed",
                           "stream encryption method: AESv2"}) {
    EXPECT_NE(std::string::npos, encryption.output.find(line)) << line << "\n" << encryption.output;
  }

  ProcessResult list = RunProcess({"pdfdetach", "-list", pdf});
  // The whole listing is compared, so a second attachment or another attachment name fails the
  // test.
  EXPECT_EQ("1 embedded files\n1: results.xml\n", list.output);
  const std::string detached = installation_->dir() + "/detached";
  // The folder must exist before pdfdetach saves into it; the file there takes the attachment's
  // name, results.xml.
  ASSERT_TRUE(platform::MakeDirectories(detached).ok());
  ProcessResult save = RunProcess({"pdfdetach", "-saveall", "-o", detached, pdf});
  ASSERT_EQ(0, save.exit_code) << save.errors;
  ProcessResult schema = ValidateWithSchema(detached + "/results.xml");
  EXPECT_EQ(0, schema.exit_code) << schema.errors;
  const std::string xml = Contents(detached + "/results.xml");
  // The signature is checked on the bytes taken back out of the PDF, so attaching and encrypting
  // must leave the signed XML unchanged.
  EXPECT_EQ("valid", VerifySignature(xml));
  EXPECT_NE(std::string::npos, xml.find("<projectname>A/B: test</projectname>"));
  EXPECT_NE(std::string::npos, xml.find("<overallperformance>321.00</overallperformance>"));

  // Later reports of the project take the next free names; none replaces
  // an earlier one.
  const std::string first = Contents(pdf);
  for (const char* expected : {"AB test_01.pdf", "AB test_02.pdf"}) {
    ASSERT_TRUE(report::SaveResults(id, "english", &written));
    EXPECT_EQ(DesktopResults() + "/" + expected, written);
  }
  EXPECT_EQ(first, Contents(pdf));
  EXPECT_EQ(3u, FilesIn(DesktopResults()).size());
  EXPECT_TRUE(FilesIn(TempFolder()).empty());
}

TEST_F(SaveResultsTest, AfterTheNinetyNinthSuffixTheCounterGrows) {
  const int id = MakeProject("Full", 1, "CMP");
  // No report has been saved yet, so the folder has to be made here; without it the streams below
  // would fail silently and no name would be taken.
  ASSERT_TRUE(platform::MakeDirectories(DesktopResults()).ok());
  std::ofstream(DesktopResults() + "/Full.pdf") << "taken";
  // Takes Full_01.pdf to Full_99.pdf, padded to two digits as the saved names are. With Full.pdf
  // taken too, the next name needs a third digit, Full_100.pdf. Each temporary stream closes at
  // the end of its statement, so the files are complete before the report is saved.
  for (int n = 1; n <= 99; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/Full_%02d.pdf", n);
    std::ofstream(DesktopResults() + name) << "taken";
  }
  std::string written;
  ASSERT_TRUE(report::SaveResults(id, "english", &written));
  EXPECT_EQ(DesktopResults() + "/Full_100.pdf", written);
  EXPECT_EQ("taken", Contents(DesktopResults() + "/Full.pdf"));
}

// Each block has its own scope, so its environment override and log capture are destroyed before
// the next block starts.
TEST_F(SaveResultsTest, FailuresLeaveNoFileBehind) {
  // A results folder that cannot be made: the desktop is a plain file.
  {
    const int id = MakeProject("No desktop", 1, "CMP");
    const std::string not_a_folder = installation_->dir() + "/desktop-file";
    std::ofstream(not_a_folder) << "x";
    testing_support::ScopedEnv desktop("XDG_DESKTOP_DIR", not_a_folder);
    testing_support::LogCapture log;
    // Starting from a non-empty text shows that the call itself clears the path when it fails.
    std::string written = "stale";
    EXPECT_FALSE(report::SaveResults(id, "english", &written));
    EXPECT_EQ("", written);
    EXPECT_TRUE(log.Has(wxLOG_Error, "Failed to create directory " + not_a_folder + "/Results"));
  }
  // No results XML (a scenario the benchmark does not know): no PDF, and
  // still true, as the folder exists.
  {
    const int id = MakeProject("No XML", 1, "XYZ");
    testing_support::LogCapture log;
    std::string written = "stale";
    EXPECT_TRUE(report::SaveResults(id, "english", &written));
    // The return value alone does not tell whether a report was written; here it is true, and only
    // the empty path shows that there is none.
    EXPECT_EQ("", written);
    EXPECT_TRUE(log.Has(wxLOG_Error, "Results::SavePDF: Failed to attach XML file to PDF"));
    EXPECT_TRUE(FilesIn(DesktopResults()).empty());
  }
  // A PDF that cannot be saved: logged and false.
  {
    const int id = MakeProject("Unsaved", 1, "CMP");
    const std::string xml = installation_->dir() + "/unsaved.xml";
    // The XML is made first and must succeed, so that the missing folder of the PDF is what fails
    // and not the attachment.
    ASSERT_TRUE(report::Results::SaveXML(id, xml));
    testing_support::LogCapture log;
    EXPECT_FALSE(report::Results::SavePDF(id, installation_->dir() + "/no-such-folder/Unsaved.pdf", xml, "english"));
    EXPECT_TRUE(log.Has(wxLOG_Error, "Results::SavePDF: Failed to save PDF file"));
  }
  // Charts that cannot be drawn (no folder for their pictures): the report
  // is not whole without them, so none is saved, and the reason is given.
  {
    const int id = MakeProject("No charts", 1, "CMP");
    ASSERT_EQ(0, core::Scores::SetOverallPerformance(id, 321.0));
    const std::string xml = installation_->dir() + "/charts.xml";
    ASSERT_TRUE(report::Results::SaveXML(id, xml));
    const std::string pdf = installation_->dir() + "/No charts.pdf";
    // Set only after the XML has been saved, so the missing temporary folder affects just the
    // making of the PDF.
    testing_support::ScopedEnv nowhere("TMPDIR", installation_->dir() + "/missing/folder");
    testing_support::LogCapture log;
    std::string failure;
    EXPECT_FALSE(report::Results::SavePDF(id, pdf, xml, "english", &failure));
    // Searching backwards from position 0 is a prefix test: the message must begin with this text,
    // and whatever follows it is left open.
    EXPECT_EQ(0u, failure.rfind("A chart of the report could not be drawn (cannot make a file for a chart picture", 0))
        << failure;
    EXPECT_TRUE(log.Has(wxLOG_Error, "Results::SavePDF: a chart of the report could not be drawn"));
    EXPECT_FALSE(platform::IsRegularFile(pdf));
  }
  EXPECT_TRUE(FilesIn(TempFolder()).empty());
}

// A report is made only from reads that succeeded, and takes its name
// only once it is noted in the database: a read that fails anywhere while
// it is made (the name, the XML's scores, a chart's measurements) or a note
// the database refuses leaves nothing under the report's name, nor an
// aside file, and says why. The database is damaged under the report with
// a table renamed away or a trigger that refuses the note.
TEST_F(SaveResultsTest, NoReportIsPlacedFromAFailedReadOrWithoutItsNote) {
  // `damage` runs with the project's id bound, which only the first case uses as ?1. An empty
  // `repair` means nothing is undone: that project stays deleted and the next case makes its own.
  // `failure` is compared whole, whereas `logged` is a fragment that also tells the stage: "not
  // written" for the name and the scores, "not placed" for the chart's measurements and the note.
  struct Case {
    const char* what;
    const char* damage;
    const char* repair;
    const char* failure;
    const char* logged;
  } cases[] = {
      {"the project is gone", "DELETE FROM project WHERE id = ?1", "",
       "The project's name could not be read from the database: no report was written", "its name could not be read"},
      {"the projects cannot be read", "ALTER TABLE project RENAME TO project_away",
       "ALTER TABLE project_away RENAME TO project",
       "The project's name could not be read from the database: no report was written", "its name could not be read"},
      {"the scores cannot be read", "ALTER TABLE scores RENAME TO scores_away",
       "ALTER TABLE scores_away RENAME TO scores",
       "A read of the results from the database failed: no report was written", "is not written: a read"},
      {"a chart's measurements cannot be read", "ALTER TABLE measure_energy RENAME TO measure_energy_away",
       "ALTER TABLE measure_energy_away RENAME TO measure_energy",
       "A read of the results from the database failed: no report was written", "is not placed: a read"},
      {"the note is refused",
       "CREATE TRIGGER refuse_note BEFORE INSERT ON settings WHEN NEW.name = 'report_placing' "
       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
       "DROP TRIGGER refuse_note", "The report could not be noted in the database: no report was written",
       "is not placed: it could not be noted in the database (disk I/O error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int id = MakeProject("Damaged", 1, "CMP", true);
    // Both scores have to be stored before the damage, as one case renames the very table they go
    // to.
    ASSERT_EQ(0, core::Scores::SetOverallPerformance(id, 321.0));
    ASSERT_EQ(0, core::Scores::SetOverallEnergy(id, 45.0));
    ASSERT_EQ(0, core::ExecuteSql(c.damage, {core::SqlArg::Int(id)}));
    testing_support::LogCapture log;
    std::string written = "stale";
    std::string failure;
    // Still true, although no report is made; the empty path and the failure text carry the
    // outcome.
    EXPECT_TRUE(report::SaveResults(id, "english", &written, &failure));
    EXPECT_EQ("", written);
    EXPECT_EQ(c.failure, failure);
    EXPECT_TRUE(log.Has(wxLOG_Error, c.logged));
    EXPECT_EQ(std::vector<std::string>(), FilesIn(DesktopResults()));
    EXPECT_EQ(std::vector<std::string>(), FilesIn(TempFolder()));
    // Repaired before the next round, whose project and scores need the tables under their own
    // names. A repair that fails ends the test, since later cases would then fail for the wrong
    // reason.
    if (*c.repair != '\0') ASSERT_EQ(0, core::ExecuteSql(c.repair));
  }
  // Whole again, the database gives a whole report, noted and placed.
  const int id = MakeProject("Whole", 1, "CMP", true);
  ASSERT_EQ(0, core::Scores::SetOverallPerformance(id, 321.0));
  ASSERT_EQ(0, core::Scores::SetOverallEnergy(id, 45.0));
  std::string written;
  ASSERT_TRUE(report::SaveResults(id, "english", &written));
  EXPECT_EQ(DesktopResults() + "/Whole.pdf", written);
  // The path noted in the database must be the one handed to the caller.
  EXPECT_EQ(written, report::PlacedReport(id));
}

TEST_F(SaveResultsTest, TheXmlFileIsTheWholeDocumentForItsOwnerOnly) {
  const int id = MakeProject("Owner only", 1, "CMP");
  const std::string file = installation_->dir() + "/Tmp/out.xml";
  ASSERT_TRUE(report::Results::SaveXML(id, file));
  EXPECT_EQ(0, ValidateWithSchema(file).exit_code);
  struct stat st;
  ASSERT_EQ(0, ::stat(file.c_str(), &st));
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(0600u, st.st_mode & 0777);
  EXPECT_FALSE(report::Results::SaveXML(id, installation_->dir() + "/no-such-folder/out.xml"));
}

TEST_F(SaveResultsTest, PageNumbersSitCentredAtTheFootOfEveryPage) {
  report::PdfDoc doc("english", kits::pdf::Orientation::kPortrait, "pt", kits::pdf::PaperSize::kLetter);
  // Letter paper is 612 points wide; less a margin of 28.35 on both sides that leaves 555.30.
  EXPECT_NEAR(555.31, doc.GetUsableWidth(), 0.01);
  ASSERT_TRUE(doc.AddFont("NotoSans", "", installation_->benchmark_dir() + "/Images/fonts/NotoSans-Regular.xml"));
  // The first page is begun before a font is chosen and the second after it; both must still carry
  // their number.
  doc.AddPage();
  ASSERT_TRUE(doc.SetFont("NotoSans", "", 10));
  doc.AddPage();
  const std::string pdf = installation_->dir() + "/pages.pdf";
  ASSERT_TRUE(doc.SaveAsFile(pdf)) << doc.LastError();
  ProcessResult boxes = RunProcess({"pdftotext", "-bbox", pdf, "-"});
  ASSERT_EQ(0, boxes.exit_code) << boxes.errors;
  // One word per page, the page's number, in the middle near the bottom.
  std::istringstream lines(boxes.output);
  std::vector<std::string> words;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<word ") == std::string::npos) continue;
    double x_min, y_min, x_max, y_max;
    char word[16];
    // All five conversions must succeed. At most 15 characters of the word are read, which leaves
    // room in the buffer for the closing null.
    ASSERT_EQ(5, std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%15[^<]", &x_min,
                             &y_min, &x_max, &y_max, word));
    words.push_back(word);
    EXPECT_NEAR(306.0, (x_min + x_max) / 2, 2.0);
    // The tool measures y from the top of the page, so the number must start below 792 - 56.7 =
    // 735.3 and end above the lower edge at 792. Its middle may lie at most 2 points from 306,
    // half the page width.
    EXPECT_GT(y_min, 792 - 2 * 28.35);
    EXPECT_LT(y_max, 792.0);
  }
  EXPECT_EQ((std::vector<std::string>{"1", "2"}), words);
}

TEST(PageMarkupTest, TheWriterGetsTheBodysChildren) {
  // `expected` need only occur somewhere in the result. The cases show that cellspacing goes while
  // width stays, that &reg; is dropped, and that &amp; and &lt; remain escaped.
  struct Case {
    const char* page;
    const char* expected;
  } cases[] = {
      {"<html><body><h1>Title&reg;</h1></body></html>", "<h1>Title</h1>"},
      {"<html><head><title>x</title></head><body><p>a&nbsp;b</p></body></html>", "<p>a b</p>"},
      {"<html><body><table cellspacing=\"0\" width=\"10\"><tr><td>R&amp;D &lt;x&gt;</td></tr></table></body></html>",
       "<table width=\"10\">"},
      {"<html><body><td>R&amp;D &lt;x&gt;</td></body></html>", "<td>R&amp;D &lt;x&gt;</td>"},
  };
  for (const Case& c : cases) {
    const std::string markup = report::MarkupForWriter(c.page);
    EXPECT_NE(std::string::npos, markup.find(c.expected)) << c.page << " gave " << markup;
    // Checked against every case, including pages that never held the text, so the conversion must
    // not add any of these either.
    for (const char* gone : {"<?xml", "<html>", "<body>", "</body>", "<head>", "cellspacing", "&reg;", "&nbsp;"}) {
      EXPECT_EQ(std::string::npos, markup.find(gone)) << c.page << " gave " << markup;
    }
  }
}

}  // namespace
}  // namespace report_test
