#pragma once
// The installation's pictures and fonts. Every picture is our own, drawn
// here with cairo when an installation is made; the fonts are copied from
// Debian's font packages (fonts-noto-core, fonts-noto-cjk), linked in.

#include <string>

#include "platform/status.h"

namespace install {

// The height the heads-up display's outline picture is drawn at: the
// display's fitted height with the installation's fonts.
constexpr int kHudPictureWidth = 340;
constexpr int kHudPictureHeight = 122;

// Draws every picture into "<benchmark_dir>/Images/english" (with its
// "buttons" and "backgrounds" folders), the program's icon into
// "<benchmark_dir>/Images", and links the fonts into
// "<benchmark_dir>/Images/fonts", each with the font-description file the
// report names it by.
platform::Status MakeInstallationPictures(const std::string& benchmark_dir);

}  // namespace install
