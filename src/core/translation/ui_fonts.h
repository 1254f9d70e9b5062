#pragma once
// The program's own fonts: the files in "%BENCHMARK_DIR%/Images/fonts" and
// the family each user-interface language shows its texts in ("chinese"
// and "japanese" have CJK families of their own, every other language the
// Latin one), and the brand family the benchmark's name is set in. This is
// the one table of their names: the windows register the font files, the
// report embeds the same fonts through the font-description file beside
// each, and the installation builder makes both. Plain data, no toolkit.

#include <string>

namespace core {

struct FontFamily {
  std::string family;        // the face name the fonts are asked for by
  std::string regular_file;  // file names in the font folder
  std::string bold_file;     // empty for a family of one file
};

// The text family of a user-interface language, compared exactly.
FontFamily TextFontFamily(const std::string& language);

// The brand family: one file.
FontFamily BrandFontFamily();

// "%BENCHMARK_DIR%/Images/fonts", expanded.
std::string FontFolder();

// The font-description file the report reads for a font file: the font
// file's name with ".xml" for its extension ("NotoSans-Bold.ttf" gives
// "NotoSans-Bold.xml").
std::string FontDescriptionFile(const std::string& font_file);

}  // namespace core
