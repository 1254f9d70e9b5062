/*
 * Expands references by rescanning the text from its start on each pass, so references inside a
 * value are expanded too. With A="%B%" and B="x", "%a%/%a%" becomes "%B%/%B%", then "x/x".
 */
#include "platform/expand_path.h"

#include <cctype>

#include "platform/environment.h"

namespace platform {
namespace {

// A value that refers to itself would otherwise grow without end.
constexpr int kMaxPasses = 64;
constexpr size_t kMaxLength = 32 * 1024;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Skips the inserted value: one that contains its own reference would otherwise be found again
    // forever.
    pos += to.size();
  }
}

}  // namespace

std::string ExpandPath(const std::string& input) {
  std::string text = input;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    size_t open = text.find('%');
    if (open == std::string::npos || open + 1 >= text.size()) return text;
    size_t close = text.find('%', open + 1);
    if (close == std::string::npos) return text;
    std::string name = text.substr(open + 1, close - open - 1);
    if (name.empty()) return text;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::optional<std::string> value = env::Lookup(upper);
    if (!value) return text;
    std::string expanded = text;
    ReplaceAll(expanded, "%" + name + "%", *value);
    // The replacement is built in a copy, so one that grows past the limit is dropped whole, never
    // cut short.
    if (expanded.size() > kMaxLength) return text;
    text = std::move(expanded);
  }
  return text;
}

}  // namespace platform
