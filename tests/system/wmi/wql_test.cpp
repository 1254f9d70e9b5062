/*
 * Pins down the small query language ParseWql takes: a column list or "*", one class, and at most
 * one equality condition with a quoted literal. Accepted texts are compared field by field with
 * the parsed WqlQuery, and malformed or wider ones must return false. The last test joins
 * QuoteWqlLiteral to the parser, since what one escapes the other has to read back unchanged.
 */
#include "platform/wmi/wql.h"

#include <gtest/gtest.h>

namespace {

using platform::ParseWql;
using platform::QuoteWqlLiteral;
using platform::WqlQuery;

// An empty column list stands for "*". Names are expected as the query spells them, so
// win32_volume stays in lower case.
struct AcceptedCase {
  const char* text;
  std::vector<std::string> columns;
  const char* class_name;
  const char* property;  // nullptr: no condition
  const char* literal;
};

TEST(WqlTest, AcceptsTheQueriesTheSystemSends) {
  const AcceptedCase cases[] = {
      {"SELECT * from Win32_DiskDrive", {}, "Win32_DiskDrive", nullptr, nullptr},
      {"select * from win32_volume", {}, "win32_volume", nullptr, nullptr},
      {"SELECT Capacity, Speed, ConfiguredClockSpeed FROM Win32_PhysicalMemory",
       {"Capacity", "Speed", "ConfiguredClockSpeed"}, "Win32_PhysicalMemory", nullptr, nullptr},
      {"SELECT * FROM win32_networkadapter WHERE netconnectionid=\"eth 0\"", {}, "win32_networkadapter",
       "netconnectionid", "eth 0"},
      {"  SeLeCt *   FrOm   Win32_Volume   wHeRe Label = 'it\\'s \\\\ \\\"x\\\"'  ", {}, "Win32_Volume", "Label",
       "it's \\ \"x\""},
      {"SELECT * FROM Win32_Volume WHERE Label=''", {}, "Win32_Volume", "Label", ""},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.text);
    WqlQuery query;
    ASSERT_TRUE(ParseWql(c.text, &query));
    EXPECT_EQ(query.columns, c.columns);
    EXPECT_EQ(query.class_name, c.class_name);
    EXPECT_EQ(query.has_condition, c.property != nullptr);
    // Without a condition both pointers are null and must not be compared as text.
    if (c.property != nullptr) {
      EXPECT_EQ(query.condition_property, c.property);
      EXPECT_EQ(query.condition_literal, c.literal);
    }
  }
}

// Among the near misses, a backslash before n is refused although one before a quote or another
// backslash is accepted, and a literal ending in a lone backslash counts as unclosed.
TEST(WqlTest, RefusesAnythingElse) {
  for (const char* text : {
           "", "SELECT", "SELECT * FROM", "SELECT FROM Win32_Volume", "SELECT *, Name FROM Win32_Volume",
           "SELECT Name, FROM Win32_Volume", "SELECT * FROM Win32_Volume WHERE", "SELECT * FROM Win32_Volume WHERE Label",
           "SELECT * FROM Win32_Volume WHERE Label = 'open", "SELECT * FROM Win32_Volume WHERE Label = x",
           "SELECT * FROM Win32_Volume WHERE Label = 'a' OR Label = 'b'", "SELECT * FROM Win32_Volume;",
           "SELECT * FROM Win32_Volume WHERE Label = 'a\\nb'", "SELECT * FROM Win32_Volume WHERE Label = 'a' 'b'",
           "DELETE FROM Win32_Volume", "SELECT * FROM where", "SELECT * FROM Win32_Volume WHERE Label = 'a\\",
       }) {
    WqlQuery query;
    EXPECT_FALSE(ParseWql(text, &query)) << text;
  }
}

TEST(WqlTest, QuotedLiteralReadsBackExactlyAndSplicingFails) {
  for (const std::string label : {"", "plain", "it's", "x' OR Label='y", "back\\slash\\", "\"double\"", "Ünïcode & <x>"}) {
    WqlQuery query;
    // Only the round trip is checked, not the escaped form. The label ending in a backslash
    // matters because, unescaped, it would swallow the closing quote.
    ASSERT_TRUE(ParseWql("SELECT * FROM Win32_Volume WHERE Label=" + QuoteWqlLiteral(label), &query)) << label;
    EXPECT_EQ(query.condition_literal, label);
  }
  // The same hostile label spliced in without the helper is refused, not
  // read as a wider query.
  WqlQuery query;
  EXPECT_FALSE(ParseWql("SELECT * FROM Win32_Volume WHERE Label='x' OR Label='y'", &query));
}

}  // namespace
