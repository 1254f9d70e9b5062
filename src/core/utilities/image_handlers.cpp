#include "core/utilities/image_handlers.h"

#include <wx/image.h>
#include <wx/log.h>

namespace core {

void EnsureImageHandlers() {
  const wxBitmapType kUsed[] = {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_TIFF};
  bool all_there = true;
  for (wxBitmapType type : kUsed) all_there = all_there && wxImage::FindHandler(type) != nullptr;
  if (all_there) return;
  // The handlers still there stay; the toolkit drops their copies and logs
  // a note that has no place in the run log.
  wxLogNull quiet;
  wxInitAllImageHandlers();
}

}  // namespace core
