/*
 * Turns a machine's state folder into one text that can be compared with another's. Each listed
 * file that can be read gives a heading and its sorted lines; registry lines first get their key's
 * name put in front, since sorting would otherwise part them from their key. The prefetch folder's
 * listing of paths and digests closes the text.
 */
#include "support/machine_dump.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "core/crypto/digests.h"
#include "platform/files.h"
#include "platform/text.h"

namespace testing_support {
namespace {

std::vector<std::string> SortedLines(const std::string& text, bool registry) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line, key;
  while (std::getline(in, line)) {
    // A line starting with K and a tab opens a key that holds until the next such line. After
    // "K\tSoft\App", a line "V" becomes "soft\app | V"; only the prefix is lower-cased, not the
    // line.
    if (registry && line.rfind("K\t", 0) == 0) key = platform::AsciiLower(line.substr(2));
    lines.push_back(registry ? key + " | " + line : line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

std::string DumpMachine(const std::string& root) {
  const char* const kFiles[] = {"registry/HKEY_LOCAL_MACHINE.reg", "registry/HKEY_CURRENT_USER.reg",
                                "registry/HKEY_CLASSES_ROOT.reg",  "registry/HKEY_USERS.reg",
                                "registry/HKEY_CURRENT_CONFIG.reg", "power/schemes",
                                "services/services",               "tasks/tasks",
                                "network/interfaces",              "display/screensaver"};
  std::string dump;
  for (const char* file : kFiles) {
    std::string text;
    // An unreadable file is left out, heading included, while one read as empty still gets its
    // heading.
    if (!platform::ReadFile(platform::JoinPath(root, file), &text).ok()) continue;
    dump += std::string("== ") + file + "\n";
    for (const std::string& line : SortedLines(text, std::string(file).rfind("registry/", 0) == 0)) dump += line + "\n";
  }
  dump += "== Windows/Prefetch\n" + DumpFolder(platform::JoinPath(root, "Windows/Prefetch"));
  return dump;
}

std::string DumpFolder(const std::string& folder) {
  std::vector<std::string> lines;
  std::error_code error;
  // With the error code passed in, a missing folder ends the loop at once and gives an empty text
  // instead of throwing.
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file()) continue;
    std::string contents, digest;
    platform::ReadFile(it->path().string(), &contents);
    core::GetSha256Hex(&digest, contents);
    lines.push_back(std::filesystem::relative(it->path(), folder).string() + " " + digest);
  }
  std::sort(lines.begin(), lines.end());
  std::string dump;
  for (const std::string& line : lines) dump += line + "\n";
  return dump;
}

}  // namespace testing_support
