#include "ui/resources.h"

#include <wx/log.h>

#include "core/translation/language.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ui {

std::string PicturePath(const std::string& name) {
  return platform::JoinPath(core::Language::GetImageFolder(), name);
}

std::string FontFolder() { return platform::ExpandPath("%BENCHMARK_DIR%/Images") + "/fonts"; }

wxImage LoadPicture(const std::string& path) {
  wxImage picture;
  if (!platform::IsRegularFile(path)) return picture;
  if (wxImage::GetHandlers().GetCount() < 2) wxInitAllImageHandlers();
  wxLogNull quiet;  // a broken file is answered by an invalid picture
  picture.LoadFile(platform::FromUtf8(path), wxBITMAP_TYPE_ANY);
  return picture;
}

wxIcon ProgramIcon() {
  wxImage picture = LoadPicture(platform::ExpandPath("%BENCHMARK_DIR%/Images/zelko-icon.png"));
  wxIcon icon;
  if (picture.IsOk()) icon.CopyFromBitmap(wxBitmap(picture));
  return icon;
}

}  // namespace ui
