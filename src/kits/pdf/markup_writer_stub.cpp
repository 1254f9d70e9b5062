/*
 * Refuses all markup and sets the error, leaving the page untouched.
 */
#include "kits/pdf/pdf_document.h"

namespace kits::pdf {

bool PdfDocument::WriteXml(const std::string& /*markup*/) {
  error_ = "the markup writer is not available";
  return false;
}

}  // namespace kits::pdf
