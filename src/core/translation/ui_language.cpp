/*
 * Works out a Windows language id from a forced value or, failing that, from the locale's name.
 * The locale is split into language and region and looked up in a fixed table, first as a pair and
 * then by language alone. US English is the last resort, so callers always get a nonzero id.
 */
#include "core/translation/ui_language.h"

#include <cstdlib>
#include <cstring>

#include "platform/environment.h"
#include "platform/text.h"

namespace core {
namespace {

struct LocaleId {
  const char* tag;  // language, or language_REGION
  int id;
};

// Language-and-region entries first; a language alone names its primary
// region, as Windows' neutral-to-specific mapping does.
constexpr LocaleId kLocaleIds[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_IN", 0x4009}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"es_ES", 0x0C0A},
    {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"zh_CN", 0x0804},
    {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"it_IT", 0x0410}, {"it_CH", 0x0810},
    {"nl_NL", 0x0413}, {"nl_BE", 0x0813},
    {"en", 0x0409},    {"fr", 0x040C},    {"de", 0x0407},    {"es", 0x0C0A},    {"pt", 0x0416},
    {"ru", 0x0419},    {"pl", 0x0415},    {"zh", 0x0804},    {"ja", 0x0411},    {"ko", 0x0412},
    {"it", 0x0410},    {"nl", 0x0413},    {"sv", 0x041D},    {"da", 0x0406},    {"fi", 0x040B},
    {"nb", 0x0414},    {"no", 0x0414},    {"cs", 0x0405},    {"hu", 0x040E},    {"tr", 0x041F},
    {"el", 0x0408},    {"uk", 0x0422},    {"ar", 0x0401},    {"he", 0x040D},    {"th", 0x041E},
};

// Returns 0 for an unknown tag, which works as a marker because no entry has the id 0.
int LookUp(const std::string& tag) {
  for (const LocaleId& entry : kLocaleIds) {
    if (tag == entry.tag) return entry.id;
  }
  return 0;
}

}  // namespace

int LanguageIdForLocale(const std::string& locale) {
  // "language[_territory][.codeset][@modifier]"
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  // Accepts a hyphen too; with the case changes below, "FR-ca" is looked up as "fr_CA". Without a
  // separator, substr takes the whole name as the language.
  size_t separator = name.find_first_of("_-");
  std::string language = platform::AsciiLower(name.substr(0, separator));
  std::string region = separator == std::string::npos ? std::string() : platform::AsciiUpper(name.substr(separator + 1));
  // "de_AT" gives 0x0C07 directly, while "fr_LU" has no entry and falls back to "fr", 0x040C.
  int id = region.empty() ? 0 : LookUp(language + "_" + region);
  if (id == 0) id = LookUp(language);
  return id != 0 ? id : kLanguageIdEnglishUs;
}

int GetUserDefaultUILanguage() {
  const std::string forced = platform::env::UiLanguageId();
  if (!forced.empty()) {
    char* end = nullptr;
    long id = std::strtol(forced.c_str(), &end, 0);
    // The whole text must be a number from 1 to 0xFFFF; "1036x" is ignored and the locale decides.
    // Base 0 reads "1036" and "0x40C" alike, but a leading 0 means octal.
    if (end != forced.c_str() && *end == '\0' && id > 0 && id <= 0xFFFF) return static_cast<int>(id);
  }
  const std::string locale = platform::env::MessagesLocale();
  if (!locale.empty()) return LanguageIdForLocale(locale);
  return kLanguageIdEnglishUs;
}

}  // namespace core
