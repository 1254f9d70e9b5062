/*
 * Picks font files and a face by language, registers the files with the toolkit and builds the
 * application font from that face. ChooseFonts only composes names; LoadApplicationFont is where a
 * missing file shows up.
 */
#include "app/app_fonts.h"

#include <wx/log.h>

#include "platform/files.h"

namespace app {

FontChoice ChooseFonts(const std::string& language, const std::string& images_folder) {
  const std::string fonts = platform::JoinPath(images_folder, "fonts");
  // Other languages, an empty one included, keep this stem; "japanese" gives
  // "NotoSansCJKjp-Regular.otf" and "NotoSansCJKjp-Bold.otf".
  std::string stem = "NotoSans";
  if (language == "chinese") stem = "NotoSansCJKsc";
  if (language == "japanese") stem = "NotoSansCJKjp";
  const char* extension = stem == "NotoSans" ? ".ttf" : ".otf";
  return {platform::JoinPath(fonts, stem + "-Regular" + extension), platform::JoinPath(fonts, stem + "-Bold" + extension),
          stem};
}

std::unique_ptr<wxFont> LoadApplicationFont(const FontChoice& choice) {
  for (const std::string& file : {choice.regular_file, choice.bold_file}) {
    // The toolkit accepts any path; a missing file would only fail later.
    if (!platform::IsRegularFile(file) || !wxFont::AddPrivateFont(wxString::FromUTF8(file))) {
      wxLogWarning("%s: Failed to load font %s", "StandAloneApp::LoadFonts", wxString::FromUTF8(file));
    }
  }
  // Has to follow the loop: a private font's face can be found by name only once its file is
  // added.
  auto font = std::make_unique<wxFont>(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                                       wxString::FromUTF8(choice.face), wxFONTENCODING_DEFAULT);
  if (!font->IsOk()) return nullptr;
  return font;
}

}  // namespace app
