#include "report/pdf_doc.h"

#include "platform/numbers.h"

namespace report {

PdfDoc::PdfDoc(const std::string& language, kits::pdf::Orientation orientation, const std::string& unit,
               kits::pdf::PaperSize paper)
    : kits::pdf::PdfDocument(orientation, unit, paper), language_(language) {
  SetAliasNbPages("{nb}");
}

void PdfDoc::Footer() {
  const double break_margin = GetBreakMargin();
  const double right_margin = GetRightMargin();
  SetY(-(break_margin * 0.5));
  const double x = GetX();
  // With equal side margins the cell then spans the text area, so its
  // centred number sits in the middle of the page.
  SetX(right_margin);
  SetTextColour(128);
  Cell(0, 12, platform::FormatInt(PageNo()), "", 0, "C", false, "");
  SetX(x);
}

double PdfDoc::GetUsableWidth() const { return GetPageWidth() - GetLeftMargin() - GetRightMargin(); }

}  // namespace report
