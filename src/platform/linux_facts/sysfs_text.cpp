/*
 * Reads a whole file through ReadFile and trims it, turning every read failure into empty text.
 */
#include "platform/linux_facts/sysfs_text.h"

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

std::string ReadTrimmedText(const std::string& path) {
  std::string text;
  if (!ReadFile(path, &text).ok()) return std::string();
  return Trim(text);
}

}  // namespace platform
