/*
 * Parses a small query language by recursive-descent style steps over one scanner, and quotes
 * texts for it. The scanner moves a single position forward through the text, each method skipping
 * blanks before it tries its token. The parser calls them in grammar order and gives up at the
 * first mismatch, filling the caller's query only on full success.
 */
#include "platform/wmi/wql.h"

#include <cctype>

#include "platform/text.h"

namespace platform {
namespace {

// Keeps a reference to the text, which must outlive the scanner.
class WqlScanner {
 public:
  explicit WqlScanner(const std::string& text) : text_(text) {}

  // The cast matters because isspace is undefined for negative char values, which UTF-8 bytes can
  // be.
  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ == text_.size();
  }
  bool Symbol(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Identifier(std::string* name) {
    SkipBlanks();
    size_t start = pos_;
    if (pos_ >= text_.size() || !(std::isalpha(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
      return false;
    while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) ++pos_;
    *name = text_.substr(start, pos_ - start);
    return true;
  }
  // Reads a whole identifier before comparing, so "FROMAGE" is not FROM. On a mismatch the
  // position goes back, which lets the optional WHERE be tried without using anything up.
  bool Keyword(const char* word) {
    size_t saved = pos_;
    std::string name;
    if (Identifier(&name) && EqualsIgnoringAsciiCase(name, word)) return true;
    pos_ = saved;
    return false;
  }
  bool Literal(std::string* value) {
    SkipBlanks();
    if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '"')) return false;
    const char quote = text_[pos_++];
    value->clear();
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      // Only the opening kind of quote closes the literal; the other kind may stand inside
      // unescaped.
      if (c == quote) return true;
      if (c == '\\') {
        if (pos_ >= text_.size()) return false;
        char escaped = text_[pos_++];
        if (escaped != '\\' && escaped != '\'' && escaped != '"') return false;
        c = escaped;
      }
      value->push_back(c);
    }
    return false;  // unclosed
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

// Keeps keywords from passing as names: in "SELECT a, FROM t" the FROM after the comma is refused
// as a column.
bool IsKeyword(const std::string& name) {
  for (const char* word : {"SELECT", "FROM", "WHERE"}) {
    if (EqualsIgnoringAsciiCase(name, word)) return true;
  }
  return false;
}

}  // namespace

bool ParseWql(const std::string& text, WqlQuery* query) {
  WqlScanner scan(text);
  WqlQuery parsed;
  if (!scan.Keyword("SELECT")) return false;
  if (!scan.Symbol('*')) {
    do {
      std::string column;
      if (!scan.Identifier(&column) || IsKeyword(column)) return false;
      parsed.columns.push_back(column);
    } while (scan.Symbol(','));
  }
  if (!scan.Keyword("FROM") || !scan.Identifier(&parsed.class_name) || IsKeyword(parsed.class_name)) return false;
  if (scan.Keyword("WHERE")) {
    parsed.has_condition = true;
    if (!scan.Identifier(&parsed.condition_property) || IsKeyword(parsed.condition_property)) return false;
    if (!scan.Symbol('=') || !scan.Literal(&parsed.condition_literal)) return false;
  }
  // Refuses leftovers such as "OR b = 'c'" after a complete condition.
  if (!scan.AtEnd()) return false;
  *query = std::move(parsed);
  return true;
}

// Escapes exactly the three characters that Literal unescapes, so it's becomes 'it\'s' and reads
// back unchanged.
std::string QuoteWqlLiteral(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '\'';
  return quoted;
}

}  // namespace platform
