// The report's page markup through the PDF kit's markup writer: the strict
// parse and rewrite into HTML, then the layout onto pages. Any text is either
// refused with a reason or laid out.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "kits/pdf/markup_html.h"
#include "kits/pdf/pdf_document.h"

namespace {

std::string regular_font;
std::string bold_font;

// Loading the faces costs far more than laying out one input, so a document
// serves many inputs, one page each, and is renewed now and then to keep its
// memory bounded.
constexpr int kPagesPerDocument = 200;
std::unique_ptr<kits::pdf::PdfDocument> document;
int pages = 0;

kits::pdf::PdfDocument& NextPage() {
  if (document == nullptr || ++pages >= kPagesPerDocument) {
    document = std::make_unique<kits::pdf::PdfDocument>();
    pages = 0;
    fuzz::Check(document->AddFont("NotoSans", "", regular_font) && document->AddFont("NotoSans", "B", bold_font),
                "the fonts load");
  }
  fuzz::Check(document->SetFont("NotoSans", "", 10), "the font is set");
  document->AddPage();
  return *document;
}

std::string WriteDescription(const std::string& folder, const char* name, const char* font_file) {
  const std::string path = folder + "/" + name;
  std::ofstream(path) << "<font-description file=\"" << font_file << "\" face=\"0\"/>\n";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UsePrivateInstallation();
  const std::string folder = std::string(::getenv("BENCHMARK_DIR")) + "/Config";
  regular_font = WriteDescription(folder, "regular.xml", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  bold_font = WriteDescription(folder, "bold.xml", "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string markup(reinterpret_cast<const char*>(data), size);
  std::string html;
  std::string error;
  // About a portrait page's text width.
  constexpr int kWidthUnits = 500 * kits::pdf::kUnitsPerPoint;
  const bool parsed = kits::pdf::MarkupToHtml(markup, kWidthUnits, &html, &error);
  fuzz::Check(parsed || !error.empty(), "refused markup says why");
  if (!parsed) return 0;
  fuzz::Check(NextPage().WriteXml(markup), "markup that parsed is laid out");
  return 0;
}
