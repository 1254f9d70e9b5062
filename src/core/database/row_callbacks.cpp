/*
 * Collects query results into a caller's variable or list, and turns stored text into typed
 * values. Each collector checks that a column exists, reads the first one through FirstColumn,
 * converts it where needed and stores it through the context pointer. That pointer carries no
 * type, so the caller must pair each callback with the matching variable.
 */
#include "core/database/row_callbacks.h"

#include "platform/numbers.h"

namespace core {
namespace {

// SQLite passes a null pointer for NULL, and building a std::string from one is undefined. Callers
// check column_count first, since values[0] must exist.
const char* FirstColumn(char** values) { return values[0] != nullptr ? values[0] : ""; }

}  // namespace

int IntRowCallback(void* context, int column_count, char** values, char**) {
  if (column_count < 1) return 1;
  *static_cast<int*>(context) = platform::ParseLeadingInt(FirstColumn(values));
  return 0;
}

int LongRowCallback(void* context, int column_count, char** values, char**) {
  if (column_count < 1) return 1;
  *static_cast<long*>(context) = static_cast<long>(platform::ParseLeadingInt64(FirstColumn(values)));
  return 0;
}

int RealRowCallback(void* context, int column_count, char** values, char**) {
  if (column_count < 1) return 1;
  *static_cast<double*>(context) = platform::ParseLeadingReal(FirstColumn(values));
  return 0;
}

int TextRowCallback(void* context, int column_count, char** values, char**) {
  if (column_count < 1) return 1;
  *static_cast<std::string*>(context) = FirstColumn(values);
  return 0;
}

int TextListRowCallback(void* context, int column_count, char** values, char**) {
  if (column_count < 1) return 1;
  static_cast<std::vector<std::string>*>(context)->push_back(FirstColumn(values));
  return 0;
}

int IntListRowCallback(void* context, int column_count, char** values, char**) {
  if (column_count < 1) return 1;
  static_cast<std::vector<int>*>(context)->push_back(platform::ParseLeadingInt(FirstColumn(values)));
  return 0;
}

int RealListRowCallback(void* context, int column_count, char** values, char**) {
  if (column_count < 1) return 1;
  static_cast<std::vector<double>*>(context)->push_back(platform::ParseLeadingReal(FirstColumn(values)));
  return 0;
}

bool TextToBool(const std::string& value) { return value == "1" || value == "TRUE"; }

// Empty text is caught before parsing, which would give 0: "" yields -1, while "0" and "abc" both
// yield 0.
int TextToIntOrMinusOne(const std::string& value) {
  return value.empty() ? -1 : platform::ParseLeadingInt(value);
}

double TextToRealOrMinusOne(const std::string& value) {
  return value.empty() ? -1.0 : platform::ParseLeadingReal(value);
}

}  // namespace core
