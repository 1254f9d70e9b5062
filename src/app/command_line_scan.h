#pragma once
// A look at the raw arguments before the toolkit starts: whether the run is
// unattended (a project named on the command line, nobody to click a box)
// and whether an argument is no UTF-8 text, which the toolkit would turn
// into an empty value without a word.

#include <string>
#include <vector>

namespace app {

// True when the arguments name a project ("-p", "/p" or "--project", with
// the value apart or attached).
bool NamesAProject(const std::vector<std::string>& arguments);

// False when an argument is not UTF-8 text; `reason` then says which one
// (the value of an option by the option's name).
bool ArgumentsAreUtf8(const std::vector<std::string>& arguments, std::string* reason);

}  // namespace app
