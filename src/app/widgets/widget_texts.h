#pragma once
// The dialogs' visible texts are written in English and translated into the
// UI language where they are shown.

#include <wx/string.h>

namespace app {

wxString TranslateForUi(const char* english);

}  // namespace app
