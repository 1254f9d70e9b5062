// Reading an item's row: each column's text becomes its member by the
// member's kind (text, number, flag, list); other columns are ignored.

#include "sysconfig/config_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysconfig/item.h"

namespace {

using sysconfig::SplitConfigList;
using sysconfig::SystemConfigItem;

// The defaults are checked before the first SetField call, because a column that never arrives
// leaves its member as constructed: project id -1 and enabled true. A number column is read up to
// its first non-digit, so "12abc" gives 12.
TEST(ConfigRow, ItemColumnsReadByTheirKind) {
  SystemConfigItem item;
  EXPECT_EQ(item.GetProjectId(), -1);
  EXPECT_TRUE(item.IsEnabled());
  item.SetField("id", "12abc");
  item.SetField("name", "PowerScheme");
  item.SetField("description", " kept as it is ");
  item.SetField("priority", "Required");
  // This text splits into "10.0", "" and "6.1", and the comma at its end adds no fourth token. The
  // next call appends "5.1" behind them.
  item.SetField("os", "10.0,,6.1,");
  item.SetField("os", "5.1");  // a list grows
  item.SetField("no_such_column", "42");
  EXPECT_EQ(item.GetId(), 12);
  EXPECT_EQ(item.GetName(), "PowerScheme");
  EXPECT_EQ(item.GetDescription(), " kept as it is ");
  EXPECT_EQ(item.GetPriority(), "Required");
  EXPECT_EQ(item.GetOsList(), (std::vector<std::string>{"10.0", "", "6.1", "5.1"}));

  struct Case {
    const char* column;
    const char* value;
    int project_id;
    bool enabled;
    bool restore;
  } cases[] = {
      {"project_id", "", -1, true, false},  // NULL: a template
      {"project_id", "7", 7, true, false},  {"status", "1", -1, true, false},
      {"status", "2", -1, false, false},  // only 1 is on
      {"status", "", -1, false, false},     {"restore", "1", -1, true, true},
      {"restore", "true", -1, true, false},
  };
  // Each row gets a new item, so its one column is seen against the defaults: status "2" turns
  // enabled to false while the project id stays -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + "='" + c.value + "'");
    SystemConfigItem fresh;
    fresh.SetField(c.column, c.value);
    EXPECT_EQ(fresh.GetProjectId(), c.project_id);
    EXPECT_EQ(fresh.IsEnabled(), c.enabled);
    EXPECT_EQ(fresh.IsRestoreEnabled(), c.restore);
  }
}

// Text after the last comma counts only when it is not empty, so "," gives one empty token and ""
// gives none.
TEST(ConfigRow, ListsKeepInnerEmptyTokensButNoTrailingOne) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"", {}}, {",", {""}}, {"a", {"a"}}, {"a,,b,", {"a", "", "b"}}, {",a", {"", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitConfigList(c.text), c.tokens);
  }
}

}  // namespace
