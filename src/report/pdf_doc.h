#pragma once
// The report's document: the PDF kit's document with the report's page
// numbers at the foot of every page and no header. Every length is in the
// document's unit (the report uses points on US Letter, portrait).

#include <string>

#include "kits/pdf/pdf_document.h"

namespace report {

class PdfDoc : public kits::pdf::PdfDocument {
 public:
  PdfDoc(const std::string& language, kits::pdf::Orientation orientation, const std::string& unit,
         kits::pdf::PaperSize paper);
  ~PdfDoc() override = default;

  // Writes nothing: the report has no page header.
  void Header() override {}
  // The page number, centred in grey half the break margin above the
  // bottom edge; no page shows the total.
  void Footer() override;

  // The page width between the left and right margins.
  double GetUsableWidth() const;

 private:
  std::string language_;  // the report's language; kept with the document
};

}  // namespace report
