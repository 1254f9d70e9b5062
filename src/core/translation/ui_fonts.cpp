/*
 * Chooses font names and files by language and builds the paths and names that go with them.
 */
#include "core/translation/ui_fonts.h"

#include "platform/expand_path.h"

namespace core {
namespace {

struct LanguageFonts {
  const char* language;
  const char* family;
  const char* regular_file;
  const char* bold_file;
};

constexpr LanguageFonts kOwnFamilies[] = {
    {"chinese", "NotoSansCJKsc", "NotoSansCJKsc-Regular.otf", "NotoSansCJKsc-Bold.otf"},
    {"japanese", "NotoSansCJKjp", "NotoSansCJKjp-Regular.otf", "NotoSansCJKjp-Bold.otf"},
};
constexpr LanguageFonts kLatin = {"", "NotoSans", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf"};

}  // namespace

FontFamily TextFontFamily(const std::string& language) {
  // The Latin family stands unless a row matches exactly, so "Japanese" with a capital also gets
  // it.
  const LanguageFonts* chosen = &kLatin;
  for (const LanguageFonts& fonts : kOwnFamilies) {
    if (language == fonts.language) chosen = &fonts;
  }
  return {chosen->family, chosen->regular_file, chosen->bold_file};
}

FontFamily BrandFontFamily() { return {"Zelko", "Zelko.ttf", ""}; }

std::string FontFolder() { return platform::ExpandPath("%BENCHMARK_DIR%/Images") + "/fonts"; }

std::string FontDescriptionFile(const std::string& font_file) {
  // Only the last extension is replaced: "a.b.ttf" becomes "a.b.xml". A name without a dot just
  // gains ".xml".
  const size_t dot = font_file.rfind('.');
  return (dot == std::string::npos ? font_file : font_file.substr(0, dot)) + ".xml";
}

}  // namespace core
