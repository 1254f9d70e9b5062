#pragma once
// A row of a system-configuration table as the items and entries read it:
// column names with their text, collected from a query, and the table of
// columns through which each class fills its members from such a row.

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/numbers.h"

namespace sysconfig {

// One row of a configuration table as column name and text (NULL read as
// ""), and the row collector of ExecuteSql that appends such rows to a
// std::vector<ConfigColumns>.
using ConfigColumns = std::vector<std::pair<std::string, std::string>>;
int CollectConfigRow(void* rows, int count, char** values, char** names);

// The comma-separated tokens of a column as the toolkit's tokenizer gives
// them: an empty token between two commas is kept, a trailing one is not.
std::vector<std::string> SplitConfigList(const std::string& text);

// A column and the member of Owner it fills; the member's type says how the
// text is read.
template <typename Owner>
struct ConfigColumn {
  // The text as it stands.
  using Text = std::string Owner::*;
  // The text's leading integer, or `when_empty` for an empty text.
  using Number = int Owner::*;
  // True when the text's leading integer is 1.
  using Flag = bool Owner::*;
  // The text's comma-separated tokens, appended.
  using List = std::vector<std::string> Owner::*;

  const char* name;
  std::variant<Text, Number, Flag, List> member;
  int when_empty = 0;
};

// Fills the member the column names; a column not in the table is ignored.
template <typename Owner, size_t N>
void ReadConfigColumn(const ConfigColumn<Owner> (&columns)[N], const std::string& column, const std::string& value,
                      Owner* owner) {
  using Column = ConfigColumn<Owner>;
  for (const Column& c : columns) {
    if (column != c.name) continue;
    std::visit(
        [&](auto member) {
          using Member = decltype(member);
          if constexpr (std::is_same_v<Member, typename Column::Text>) {
            owner->*member = value;
          } else if constexpr (std::is_same_v<Member, typename Column::Number>) {
            owner->*member = value.empty() ? c.when_empty : platform::ParseLeadingInt(value);
          } else if constexpr (std::is_same_v<Member, typename Column::Flag>) {
            owner->*member = platform::ParseLeadingInt(value) == 1;
          } else {
            for (const std::string& token : SplitConfigList(value)) (owner->*member).push_back(token);
          }
        },
        c.member);
    return;
  }
}

}  // namespace sysconfig
