#pragma once
// Reading one small fact file of /sys or /proc.

#include <string>

namespace platform {

// The file's text without surrounding white space; empty when it cannot be
// read (many sysfs attributes refuse reads in some states). These facts are
// only shown (the system description): an unread one shows as unknown, and
// nothing is written, deleted or decided from it.
std::string ReadTrimmedText(const std::string& path);

}  // namespace platform
