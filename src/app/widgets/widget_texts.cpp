/*
 * Translates at the moment of the call, so a text already shown keeps its old language.
 */
#include "app/widgets/widget_texts.h"

#include "core/translation/language.h"
#include "platform/text.h"

namespace app {

wxString TranslateForUi(const char* english) {
  return platform::FromUtf8(
      core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage()));
}

}  // namespace app
