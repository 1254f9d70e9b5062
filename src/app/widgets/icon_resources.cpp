#include "app/widgets/icon_resources.h"

#include <wx/bitmap.h>

#include "platform/expand_path.h"
#include "ui/resources.h"

namespace app {

wxIcon LoadIconResource(const std::string& name) {
  std::string file;
  if (name == kProgramIconResource) {
    file = "zelko-icon.png";
  } else if (name == kRunIconResource) {
    file = "zelko-run-icon.png";
  } else {
    return wxIcon();
  }
  const wxImage picture = ui::LoadPicture(platform::ExpandPath("%BENCHMARK_DIR%/Images/" + file));
  wxIcon icon;
  if (picture.IsOk()) icon.CopyFromBitmap(wxBitmap(picture));
  return icon;
}

}  // namespace app
