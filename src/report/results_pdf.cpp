// Results::SavePDF: the report's fonts, document information, protection,
// the seven pages and the attached results XML.

#include <wx/app.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <iterator>
#include <memory>

#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/translation/ui_fonts.h"
#include "platform/expand_path.h"
#include "platform/random_hex.h"
#include "platform/text.h"
#include "report/charts/chart_folder.h"
#include "report/markup_for_writer.h"
#include "report/pages/page_builders.h"
#include "report/pdf_doc.h"
#include "report/save_results.h"

namespace report::Results {
namespace {

constexpr char kTag[] = "Results::SavePDF";
constexpr char kTitleFamily[] = "Zelko-Regular";
constexpr double kBodySize = 10;

// The font is embedded through the description file beside its font file.
void AddFont(PdfDoc& doc, const std::string& family, const std::string& style, const std::string& font_file) {
  const std::string description = core::FontFolder() + "/" + core::FontDescriptionFile(font_file);
  if (!doc.AddFont(family, style, description)) wxLogWarning("%s: %s", kTag, platform::FromUtf8(doc.LastError()));
}

using PageBuilder = std::string (*)(int, double, bool);
constexpr PageBuilder kPages[] = {BuildTitlePage,
                                  BuildTestSummaryPage,
                                  BuildPerformanceScoresPage,
                                  BuildEnergyConsumptionPage,
                                  BuildEnergyChartsPage,
                                  BuildSystemInfoComparisonPage,
                                  BuildAboutPage};

// Where page i starts: the two summary pages follow the title on its page.
void PlacePage(PdfDoc& doc, int index) {
  const int line_feeds = index == 1 ? 2 : index == 2 ? 4 : 0;
  for (int i = 0; i < line_feeds; ++i) doc.Ln(-1);
  if (index >= 3) doc.AddPage();
}

// The busy cursor where there is a screen to show it on.
std::unique_ptr<wxBusyCursor> BusyCursor() {
  if (wxTheApp == nullptr || !wxTheApp->IsGUI()) return nullptr;
  return std::make_unique<wxBusyCursor>();
}

}  // namespace

bool SavePDF(int project_id, const std::string& pdf_file, const std::string& xml_file, const std::string& language,
             std::string* failure, const kits::pdf::BeforePlacing& before_placing) {
  wxLogStatus("%s: Saving PDF file %s", kTag, platform::FromUtf8(pdf_file));
  const std::string maker = core::Benchmark::GetValue("company") + " " + core::Benchmark::GetValue("benchmark_name") +
                            " " + core::Benchmark::GetValue("version");
  const std::unique_ptr<wxBusyCursor> busy = BusyCursor();

  // Nobody may lift the restrictions: the owner password is drawn fresh
  // and kept nowhere.
  const std::string owner_password = platform::RandomHexDigits(32);
  if (owner_password.empty()) {
    wxLogError("%s: no random numbers for the document's protection", kTag);
    return false;
  }

  PdfDoc doc(language, kits::pdf::Orientation::kPortrait, "pt", kits::pdf::PaperSize::kLetter);
  doc.AddPage();
  // The body family follows the report language.
  const core::FontFamily body = core::TextFontFamily(language);
  AddFont(doc, kTitleFamily, "", core::BrandFontFamily().regular_file);
  AddFont(doc, body.family, "", body.regular_file);
  AddFont(doc, body.family, "B", body.bold_file);

  doc.SetProtection(
      kits::pdf::kPermissionPrint | kits::pdf::kPermissionCopy | kits::pdf::kPermissionPrintHighResolution, "",
      owner_password, kits::pdf::EncryptionMethod::kAesV2, 128);
  doc.SetTitle(maker + " - " + core::Project::GetName(project_id) + " Results");
  doc.SetAuthor(maker);
  doc.SetCreator(maker);

  // The chart pictures the builders draw are read only when the pages are
  // laid out; they live until the document is saved and go with this folder.
  const ChartFolder charts;
  std::string pages[std::size(kPages)];
  for (size_t i = 0; i < std::size(kPages); ++i) pages[i] = kPages[i](project_id, 1.0, true);
  for (size_t i = 0; i < std::size(kPages); ++i) {
    if (pages[i].empty()) continue;
    PlacePage(doc, static_cast<int>(i));
    const std::string markup = MarkupForWriter(pages[i]);
    doc.SetFont(i == 0 ? kTitleFamily : body.family, "", kBodySize);
    if (!doc.WriteXml(markup)) {
      wxLogWarning("%s: page %d: %s", kTag, static_cast<int>(i), platform::FromUtf8(doc.LastError()));
    }
  }

  // A report without one of its charts is not the run's report.
  if (!charts.failure().empty()) {
    wxLogError("%s: a chart of the report could not be drawn: %s", kTag, platform::FromUtf8(charts.failure()));
    if (failure != nullptr) *failure = "A chart of the report could not be drawn (" + charts.failure() + ")";
    return false;
  }
  if (!doc.AttachFile(xml_file, "results.xml", "")) {
    wxLogError("%s: Failed to attach XML file to PDF", kTag);
    return false;
  }
  if (!doc.SaveAsFile(pdf_file, before_placing)) {
    wxLogError("%s: Failed to save PDF file", kTag);
    return false;
  }
  return true;
}

}  // namespace report::Results
