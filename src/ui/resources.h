#pragma once
// The installation's resources for every window, overlay and dialog of the
// program, all made by the installation builder:
// - the fonts (files in "%BENCHMARK_DIR%/Images/fonts", added for this
//   process only, nothing is installed on the machine): the text family of
//   the user-interface language and the brand family;
// - the pictures of the language, below "%BENCHMARK_DIR%/Images/<language>"
//   (the "english" folder when the language has none), and the program's
//   icons in "%BENCHMARK_DIR%/Images";
// - the toolkit's image handlers, which reading any picture needs.
// GUI thread only.

#include <wx/font.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <string>

namespace ui {

class Resources {
 public:
  // Adds the regular and the bold file of the language's text family and
  // answers a 12-point font of that family. Each file that cannot be added
  // is logged at warning level as "<tag>: Failed to load font <path>"; the
  // font is made all the same (the system substitutes a face).
  static wxFont LoadTextFont(const std::string& language, const char* tag);
  // The same for the brand family.
  static wxFont LoadBrandFont(const char* tag);

  // The current language's picture folder.
  static std::string ImageFolder();
  // "<language picture folder>/<name>".
  static std::string PicturePath(const std::string& name);
  // The picture at the path; an invalid picture, without any message box,
  // when the file is missing or is not a picture the toolkit can read.
  static wxImage LoadPicture(const std::string& path);
  // The program's icon ("zelko-icon.png") and its icon during a run
  // ("zelko-run-icon.png"); invalid when missing or unreadable.
  static wxIcon ProgramIcon();
  static wxIcon RunIcon();

  // Every image handler of the toolkit, each added only while it is
  // missing (the toolkit logs a handler added twice), so any caller may ask.
  static void RegisterImageHandlers();
};

}  // namespace ui
