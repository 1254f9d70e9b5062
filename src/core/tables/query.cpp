/*
 * Runs one statement per call and turns its rows and return code into a plain value. Each reader
 * passes a local variable to a row callback and decides afterwards whether to hand it out, so a
 * single value gathered before an error is dropped, while the list readers keep theirs.
 */
#include "core/tables/query.h"

#include "core/database/row_callbacks.h"

namespace core {
namespace query {

std::string Text(const std::string& sql, const SqlArgs& args) {
  std::string value;
  return ExecuteSql(sql, args, TextRowCallback, &value) == 0 ? value : std::string();
}

namespace {

// The first column of the last row, a NULL apart from any text.
struct FoundText {
  bool present = false;
  std::string text;
};

int FoundTextCallback(void* context, int column_count, char** values, char**) {
  if (column_count < 1) return 1;
  auto* found = static_cast<FoundText*>(context);
  found->present = values[0] != nullptr;
  found->text = values[0] != nullptr ? values[0] : "";
  return 0;
}

}  // namespace

// The last row decides: if its column is NULL the result is kMissing, even when an earlier row had
// text.
Found FindText(const std::string& sql, const SqlArgs& args, std::string* value) {
  FoundText found;
  if (ExecuteSql(sql, args, FoundTextCallback, &found) != 0) return Found::kFailed;
  if (!found.present) return Found::kMissing;
  *value = found.text;
  return Found::kValue;
}

int Int(const std::string& sql, const SqlArgs& args, int preset, int error) {
  int value = preset;
  return ExecuteSql(sql, args, IntRowCallback, &value) == 0 ? value : error;
}

// A failed read gives the empty text and so reads as false, the same as a flag that is off.
bool Flag(const std::string& sql, const SqlArgs& args) { return TextToBool(Text(sql, args)); }

double Real(const std::string& sql, const SqlArgs& args, double preset, double error) {
  double value = preset;
  return ExecuteSql(sql, args, RealRowCallback, &value) == 0 ? value : error;
}

// The return code is not passed on, so an empty list may also mean a failed query.
std::vector<std::string> TextList(const std::string& sql, const SqlArgs& args) {
  std::vector<std::string> values;
  ExecuteSql(sql, args, TextListRowCallback, &values);
  return values;
}

std::vector<int> IntList(const std::string& sql, const SqlArgs& args) {
  std::vector<int> values;
  ExecuteSql(sql, args, IntListRowCallback, &values);
  return values;
}

int Run(const std::string& sql, const SqlArgs& args) { return ExecuteSql(sql, args) == 0 ? 0 : -1; }

}  // namespace query
}  // namespace core
