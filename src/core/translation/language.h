#pragma once
// The user-interface language and the translation table. The program's
// visible texts are written in English and looked up here on their way to
// the screen; a gathered system description is translated back into English
// before it is stored.
//
// The language is the name that table "language" gives the user's Windows
// UI language id ("english" when none); table "translate" has one column per
// language, and the cells of one row translate each other. Both are read
// once, on first use, and only read afterwards; any thread may ask.

#include <string>

namespace core {

class Language {
 public:
  static constexpr const char* kLanguageTable = "language";
  static constexpr const char* kTranslateTable = "translate";
  static constexpr const char* kEnglish = "english";

  // The current language name.
  static std::string GetLanguage();

  // The text's translation: the `to` cell of the first row whose `from` cell
  // equals the text exactly. The text itself when it is empty, when either
  // name is empty or both are equal, when a column is missing, when no row
  // matches and when the translation is empty.
  static std::string Translate(const std::string& text, const std::string& from, const std::string& to);

  // Reads the language and the table again. Runs by itself on first use.
  static void Initialize();

  // The folder of the current language's pictures,
  // "%BENCHMARK_DIR%/Images/<language>" expanded, or the "english" one when
  // that folder does not exist.
  static std::string GetImageFolder();
};

}  // namespace core
