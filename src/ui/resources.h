#pragma once
// The installation's pictures: per-language ones below
// "%BENCHMARK_DIR%/Images/<language>" (the "english" folder when the
// language has none), the fonts in "%BENCHMARK_DIR%/Images/fonts", and the
// program's icon. All of them are made by the installation builder.

#include <wx/icon.h>
#include <wx/image.h>

#include <string>

namespace ui {

// "<language image folder>/<name>".
std::string PicturePath(const std::string& name);

// "%BENCHMARK_DIR%/Images/fonts", expanded.
std::string FontFolder();

// The picture at the path; an invalid picture, without any message box,
// when the file is missing or is not a picture the toolkit can read.
wxImage LoadPicture(const std::string& path);

// The program's icon ("%BENCHMARK_DIR%/Images/zelko-icon.png"); invalid
// when missing.
wxIcon ProgramIcon();

}  // namespace ui
