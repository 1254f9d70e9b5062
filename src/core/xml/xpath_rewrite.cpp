/*
 * Prefixes a copy of the path in two passes, first after slashes and then after opening brackets,
 * and finally treats a leading relative step.
 */
#include "core/xml/xpath_rewrite.h"

#include "core/xml/xml_namespace.h"

namespace core {

std::string RewriteForSystemNamespace(const std::string& path) {
  const std::string prefix = std::string(kXPathPrefix) + ":";
  std::string text = path;

  size_t h = text.find('/');
  while (h != std::string::npos) {
    while (h + 1 < text.size() && text[h + 1] == '/') ++h;  // last slash of a run
    if (text.compare(h + 1, 6, "text()") != 0) text.insert(h + 1, prefix);
    // The inserted prefix holds neither a slash nor a bracket, so neither pass meets its own
    // insertions.
    h = text.find('/', h + 1);
  }

  h = text.find('[');
  while (h != std::string::npos) {
    while (h + 1 < text.size() && text[h + 1] == '[') ++h;
    if (h + 1 >= text.size() || text[h + 1] != '@') text.insert(h + 1, prefix);
    h = text.find('[', h + 1);
  }

  if (text.empty() || (text[0] != '/' && text[0] != '.')) text.insert(0, prefix);
  return text;
}

}  // namespace core
