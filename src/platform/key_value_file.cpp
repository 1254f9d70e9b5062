/*
 * Turns name=value text into a sorted map and back; reading a file is loading its text and handing
 * it to the parser, with the path as the name used in errors.
 */
#include "platform/key_value_file.h"

#include <sstream>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

// Fills a local map first, so the caller's map keeps its old content when a line is refused.
Status ParseKeyValues(const std::string& text, const std::string& source_name, KeyValues* values) {
  KeyValues parsed;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    size_t eq = line.find('=');
    std::string name = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
    if (name.empty()) {
      return Status::Corrupt(source_name + " line " + std::to_string(number) + ": expected name=value");
    }
    // Only the first '=' splits: "a=b=c" gives name "a" and value "b=c". A repeated name keeps its
    // last value.
    parsed[name] = Trim(line.substr(eq + 1));
  }
  *values = std::move(parsed);
  return Status::Ok();
}

Status ReadKeyValueFile(const std::string& path, KeyValues* values) {
  std::string text;
  Status s = ReadFile(path, &text);
  if (!s.ok()) return s;
  return ParseKeyValues(text, path, values);
}

std::string FormatKeyValues(const KeyValues& values) {
  std::string text;
  for (const auto& [name, value] : values) text += name + "=" + value + "\n";
  return text;
}

}  // namespace platform
