#pragma once

#include <string>

namespace platform {

// Replaces environment references written between two '%' signs, left to
// right, starting again at the first '%' after each replacement. A name that
// is not set, an empty name or an unclosed '%' stops the expansion there,
// leaving that reference and everything after it as it was. Names are looked
// up in capital letters. Never fails.
std::string ExpandPath(const std::string& text);

}  // namespace platform
