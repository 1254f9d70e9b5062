#include "core/texts/error_message_table.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorMessageTableTest, HoldsFiftySixTextsAndNothingElse) {
  core::ErrorMessageTable table;
  EXPECT_EQ(table.Size(), 56u);
  for (int code : {1000, 1024, 1035, 2000, 2017, 2022, 3001, 4001}) EXPECT_TRUE(table.Has(code)) << code;
  for (int code : {1, 5, 0, -1, 1026, 1030, 2014, 2021, 2023, 3002, 4002}) {
    EXPECT_FALSE(table.Has(code)) << code;
    EXPECT_EQ(table.GetText(code), "") << code;
  }
}

TEST(ErrorMessageTableTest, TextsStandAsTheToolsExpectThem) {
  core::ErrorMessageTable table;
  EXPECT_EQ(table.GetText(1011), "Error during decrypt files");
  EXPECT_EQ(table.GetText(2001), "Failed to read sceanrio file");  // the spelling others compare against
  EXPECT_EQ(table.GetText(1025), "unable to locate volume");
  EXPECT_EQ(table.GetText(2015), "Did not complete required iterations.");
  EXPECT_EQ(table.GetText(4001), "Scenario exceeded timeout");
  // The registry write for the workload scripts' power-meter values.
  EXPECT_EQ(table.GetText(2017), "Failed to write power testing parameters");
  // Sent with its placeholder unfilled.
  EXPECT_EQ(table.GetText(1024), "Wireless network cannot ping gateway (%s)");
  // Two codes share the texts of earlier ones.
  EXPECT_EQ(table.GetText(1020), table.GetText(1008));
  EXPECT_EQ(table.GetText(2016), table.GetText(1017));
}

}  // namespace
