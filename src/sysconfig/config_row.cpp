/*
 * Collects query rows as text pairs and cuts comma lists into the tokens that fill a vector
 * member.
 */
#include "sysconfig/config_row.h"

namespace sysconfig {

int CollectConfigRow(void* context, int count, char** values, char** names) {
  auto* rows = static_cast<std::vector<ConfigColumns>*>(context);
  ConfigColumns row;
  for (int i = 0; i < count; ++i) row.emplace_back(names[i], values[i] != nullptr ? values[i] : "");
  rows->push_back(std::move(row));
  return 0;
}

std::vector<std::string> SplitConfigList(const std::string& text) {
  std::vector<std::string> tokens;
  if (text.empty()) return tokens;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      // The text "6.1,,10.0," gives "6.1", "" and "10.0"; after the last comma start equals the
      // size, so nothing more is added.
      if (start < text.size()) tokens.push_back(text.substr(start));
      return tokens;
    }
    tokens.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

}  // namespace sysconfig
