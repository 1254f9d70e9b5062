#pragma once
// The "name=value" text files of the installation and the machine root
// (secrets, Windows identity). Blank lines and lines starting with '#' are
// ignored; any other line without '=' or with an empty name is an error
// that names its line.

#include <map>
#include <string>

#include "platform/status.h"

namespace platform {

using KeyValues = std::map<std::string, std::string>;

Status ParseKeyValues(const std::string& text, const std::string& source_name, KeyValues* values);
Status ReadKeyValueFile(const std::string& path, KeyValues* values);
std::string FormatKeyValues(const KeyValues& values);

}  // namespace platform
