#include "core/utilities/screenshot_picture.h"

#include <wx/image.h>
#include <wx/log.h>

#include "core/xml/xml2_document.h"

namespace core {
namespace {

void EnsurePngHandler() {
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
}

}  // namespace

bool SaveScreenshotPicture(const std::string& document_text, const std::string& png_path) {
  Xml2Document document;
  if (!document.Parse(document_text, true)) return false;
  wxImage picture = document.ToImage();
  if (!picture.IsOk()) return false;
  EnsurePngHandler();
  wxLogNull quiet;  // the result reports a failure
  return picture.SaveFile(wxString::FromUTF8(png_path.c_str()), wxBITMAP_TYPE_PNG);
}

}  // namespace core
