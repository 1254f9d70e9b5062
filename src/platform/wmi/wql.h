#pragma once
// The WQL the system sends, and nothing more:
//   SELECT * FROM class
//   SELECT prop [, prop ...] FROM class
//   ... [WHERE prop = 'literal' | "literal"]
// Keywords, class and property names compare without regard to case. A
// literal may hold its own quote or a backslash only escaped (\' \" \\);
// any other backslash, an unclosed literal or anything after the query is a
// syntax error. The parser is strict on purpose: a text spliced into a query
// unquoted fails rather than changes what the query asks.

#include <string>
#include <vector>

namespace platform {

struct WqlQuery {
  std::vector<std::string> columns;  // empty for "*"
  std::string class_name;
  bool has_condition = false;
  std::string condition_property;
  std::string condition_literal;  // unescaped
};

// False for a text that is not such a query.
bool ParseWql(const std::string& text, WqlQuery* query);

// The text as one single-quoted WQL literal that reads back as exactly the
// text: the one way every caller puts a text into a query.
std::string QuoteWqlLiteral(const std::string& text);

}  // namespace platform
