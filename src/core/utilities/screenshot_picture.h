#pragma once
// Turns a stored screenshot, the text of a "bitmap" document, into a PNG
// file.

#include <string>

namespace core {

// False, writing nothing useful, when the text is no valid bitmap document
// or the file cannot be written.
bool SaveScreenshotPicture(const std::string& document_text, const std::string& png_path);

}  // namespace core
