// WQL queries: the parser refuses what is not one of the system's queries,
// and a literal quoted by the one quoting function reads back verbatim.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/wmi/wql.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::WqlQuery query;
  platform::ParseWql(text, &query);
  // Any text put into a query by the quoting function stays one literal.
  platform::WqlQuery quoted;
  fuzz::Check(platform::ParseWql("SELECT Name FROM Win32_Volume WHERE Label = " + platform::QuoteWqlLiteral(text),
                                 &quoted),
              "a quoted literal makes a valid query");
  fuzz::Check(quoted.has_condition && quoted.condition_literal == text, "a quoted literal reads back verbatim");
  return 0;
}
