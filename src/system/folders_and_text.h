#pragma once
// Paths, well-known folders and small text helpers of the system utilities.
// Free functions without state; they never fail, they answer a text.

#include <wx/tokenzr.h>

#include <string>
#include <vector>

#include "platform/expand_path.h"

namespace sys {

// Environment references in a path; the one implementation lives in the
// platform layer.
using platform::ExpandPath;

// The current user's desktop folder: XDG_DESKTOP_DIR, else "$HOME/Desktop".
// Empty when neither can be formed.
std::string GetDesktopDirectory();

// The temporary folder (TMPDIR, else "/tmp"), always ending in "/".
std::string GetTempDirectory();

// A copy without any of the nine characters a Windows file name may not hold:
// * ? \ / : " < > |
std::string RemoveForbiddenFileNameChars(const std::string& name);

// `count` characters 0-9a-f, each rand() % 16; nothing is seeded here.
std::string RandomHexString(int count);

// The tokens as the toolkit's tokenizer yields them in `mode`.
std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters,
                                  wxStringTokenizerMode mode = wxTOKEN_DEFAULT);

}  // namespace sys
