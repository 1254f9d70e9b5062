#include "core/tables/state.h"

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/tables/query.h"
#include "platform/numbers.h"

namespace core {
namespace {

constexpr const char* kStatusNames[] = {"newrun", "completed", "unknown", "resume", "canceled"};
constexpr int kStatusCount = sizeof(kStatusNames) / sizeof(kStatusNames[0]);

}  // namespace

const char* State::StatusName(int code) { return code >= 0 && code < kStatusCount ? kStatusNames[code] : ""; }

std::string State::GetValue(const std::string& key) {
  return query::Text(WithTable("SELECT value FROM '%s' WHERE key = ?1", kTable), {SqlArg::Text(key)});
}

int State::GetInt(const std::string& key) { return TextToIntOrMinusOne(GetValue(key)); }

bool State::GetBool(const std::string& key) { return TextToBool(GetValue(key)); }

double State::GetDouble(const std::string& key) { return TextToRealOrMinusOne(GetValue(key)); }

int State::GetStatus() {
  std::string name = GetValue("status");
  for (int code = 0; code < kStatusCount; ++code) {
    if (name == kStatusNames[code]) return code;
  }
  return kStatusUnknown;
}

int State::SetValue(const std::string& key, const std::string& value) {
  return query::Run(WithTable("UPDATE '%s' SET value = ?1 WHERE key = ?2", kTable),
                    {SqlArg::Text(value), SqlArg::Text(key)});
}

int State::SetInt(const std::string& key, int value) { return SetValue(key, platform::FormatInt(value)); }

int State::SetDouble(const std::string& key, double value) { return SetValue(key, platform::FormatReal(value)); }

int State::SetStatus(int code) {
  if (code < 0 || code >= kStatusCount) return -1;
  return SetValue("status", kStatusNames[code]);
}

int State::Reset() {
  if (ExecuteSql(WithTable("UPDATE '%s' SET value = null WHERE key <> 'status'", kTable)) != 0) return 1;
  if (ExecuteSql(WithTable("UPDATE '%s' SET value = 'newrun' WHERE key == 'status'", kTable)) != 0) return 1;
  return 0;
}

}  // namespace core
