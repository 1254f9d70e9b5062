#pragma once
// Random lower-case hexadecimal digits from the system's random generator,
// for names and passwords nobody may guess.

#include <string>

namespace report {

// `count` digits; the empty text when the generator fails.
std::string RandomHexDigits(int count);

}  // namespace report
