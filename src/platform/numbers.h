#pragma once
// Numbers as text, always in the C locale's form whatever the user's locale
// is: the database and every file the system writes must read back the same
// on a machine set to a decimal comma.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// "%d"-style decimal text.
std::string FormatInt(long long value);

// "%f"-style text: fixed notation with `decimals` digits after a '.'.
std::string FormatReal(double value, int decimals = 6);

// The value of the text's leading part: optional white space, an optional
// sign, digits. No digits give 0; values beyond 32 bits saturate.
int ParseLeadingInt(std::string_view text);
long long ParseLeadingInt64(std::string_view text);

// The text's leading decimal number ("1.5e3", ".5", "-2"), 0.0 when none.
double ParseLeadingReal(std::string_view text);

}  // namespace platform
