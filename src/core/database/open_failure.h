#pragma once
// What the start tells the user when the database file would not open.

#include <string>

namespace core {

// The text for OpenExistingDatabase's failure `code` on the file at `path`.
// A file that cannot be written (SQLITE_READONLY and its extended codes: a
// read-only or immutable file or folder, where a change a stopped program
// left half made cannot be taken back, so the file cannot even be read)
// says so: reinstalling is no help there. Every other code keeps the
// general text, "Failed to open DB file <path> (<code>), please reinstall
// benchmark".
std::string DatabaseOpenFailureText(const std::string& path, int code);

}  // namespace core
