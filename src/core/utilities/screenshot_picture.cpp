/*
 * Parses a stored document into an image and saves it as PNG, giving up before touching the file
 * if either the text or the image is unusable.
 */
#include "core/utilities/screenshot_picture.h"

#include <wx/image.h>
#include <wx/log.h>

#include "core/utilities/image_handlers.h"
#include "core/xml/xml2_document.h"

namespace core {

bool SaveScreenshotPicture(const std::string& document_text, const std::string& png_path) {
  Xml2Document document;
  if (!document.Parse(document_text, true)) return false;
  wxImage picture = document.ToImage();
  if (!picture.IsOk()) return false;
  // SaveFile needs the PNG handler registered first.
  EnsureImageHandlers();
  wxLogNull quiet;  // the result reports a failure
  return picture.SaveFile(wxString::FromUTF8(png_path.c_str()), wxBITMAP_TYPE_PNG);
}

}  // namespace core
