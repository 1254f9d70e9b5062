/*
 * Turns the category tree into XML text in memory. WriteReport writes the frame and WriteCategory
 * walks the tree depth first, passing names through Escape and values through CData.
 */
#include "report_writer.h"

namespace msinfo {
namespace {

// Quotes are escaped because category names stand inside a double-quoted attribute. Each input
// character is looked at once, so the "&" of an entity just written is not escaped again.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A CDATA section cannot hold "]]>": split it across two sections.
std::string CData(const std::string& text) {
  std::string out = "<![CDATA[";
  size_t start = 0;
  // The next search starts at the ">" of the match. For "a]]>b" the match is at 1, so the first
  // section takes "a]]" and the second holds ">b".
  for (size_t end; (end = text.find("]]>", start)) != std::string::npos; start = end + 2) {
    out += text.substr(start, end + 2 - start) + "]]><![CDATA[";
  }
  return out + text.substr(start) + "]]>";
}

void WriteCategory(const Category& category, const std::string& indent, std::string* out) {
  *out += indent + "<Category name=\"" + Escape(category.name) + "\">\n";
  // A category's own facts precede its children. Values are not escaped, as CDATA would show the
  // entities literally.
  for (const Fact& fact : category.facts) {
    *out += indent + "  <Data>\n" + indent + "    <Item>" + Escape(fact.item) + "</Item>\n" + indent + "    <Value>" +
            CData(fact.value) + "</Value>\n" + indent + "  </Data>\n";
  }
  for (const Category& child : category.children) WriteCategory(child, indent + "  ", out);
  *out += indent + "</Category>\n";
}

}  // namespace

std::string WriteReport(const Category& summary) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MsInfo>\n  <Metadata>\n    <Version>8.0</Version>\n  </Metadata>\n";
  WriteCategory(summary, "  ", &out);
  return out + "</MsInfo>\n";
}

}  // namespace msinfo
