#pragma once
// The user's user-interface language as a Windows language id (the 16-bit
// value Windows reports as the default UI language), taken from the POSIX
// locale of the process: LC_ALL, then LC_MESSAGES, then LANG.
//
// Tests and the demo may name the id directly in the environment variable
// below (decimal, or hexadecimal with 0x); it wins over the locale.

#include <string>

#include "platform/environment.h"

namespace core {

constexpr const char* kUiLanguageIdVariable = platform::env::kUiLanguageId;

// English (United States), what Windows reports when nothing else applies.
constexpr int kLanguageIdEnglishUs = 0x0409;

int GetUserDefaultUILanguage();

// The id of a locale name such as "fr_FR.UTF-8", "de_AT@euro" or "ja": the
// language and region when the table knows both, else the language's
// primary region; English (United States) for "C", "POSIX" and unknown
// languages.
int LanguageIdForLocale(const std::string& locale);

}  // namespace core
