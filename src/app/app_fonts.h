#pragma once
// The program's own fonts: the pair of font files of the user-interface
// language in "%BENCHMARK_DIR%/Images/fonts", added for this process only
// (nothing is installed on the machine), and the 12-point application font
// of their face.

#include <wx/font.h>

#include <memory>
#include <string>

namespace app {

struct FontChoice {
  std::string regular_file;
  std::string bold_file;
  std::string face;
};

// The files and face for `language` below the images folder.
FontChoice ChooseFonts(const std::string& language, const std::string& images_folder);

// Adds both files (logging each that cannot be added) and makes the
// application font; null when the toolkit cannot make a usable font.
std::unique_ptr<wxFont> LoadApplicationFont(const FontChoice& choice);

}  // namespace app
