/*
 * Checks the functions that insert one performance, energy, error or log row, and the text form of
 * local timestamps. Rows are written with the identifiers of a run and read back through the
 * sqlcipher shell, apart from our own connection. A non-zero return means that the row was not
 * stored. WriteLogRow can also be handed a connection, for which KeptConnection stands in.
 */
#include "core/database/run_rows.h"

#include <gtest/gtest.h>

#include <ctime>

#include "core/database/local_timestamp.h"
#include "records_test_support.h"

namespace {

using records_test::RecordsTest;

class RunRowsTest : public RecordsTest {};

// A connection that keeps what it was asked to run, to show that a writer
// goes to the connection it is given and not to the process's one.
class KeptConnection final : public core::SqlConnection {
 public:
  // Executes nothing and reports success; a further call overwrites what was kept.
  int Run(const std::string& sql, const core::SqlArgs& args) override {
    sql_ = sql;
    arg_count_ = args.size();
    return 0;
  }
  std::string sql_;
  size_t arg_count_ = 0;
};

TEST_F(RunRowsTest, EachWriterStoresItsRowWithTheRunIdentifiers) {
  // Project, scenario, iteration and retry all differ, so two swapped columns would show.
  const core::RunIds run{4, 7, 2, 1};
  const std::string quoted = "it's \"quoted\"; DROP TABLE log; --";
  EXPECT_EQ(core::WritePerformanceRow(run, 12, 3456, "2026-01-02 03:04:05"), 0);
  EXPECT_EQ(core::WriteEnergyRow(run, "2026-01-02 03:04:06", 1.25, "10.5;11"), 0);
  EXPECT_EQ(core::WriteErrorRow(run, "2026-01-02 03:04:07", -5, quoted), 0);
  EXPECT_EQ(core::WriteLogRow(run, "2026-01-02 03:04:08", 3, "Ampwell", quoted), 0);
  EXPECT_EQ(Shell("SELECT project_id, scenario_id, iteration, retry_count, opid, measurement, timestamp "
                  "FROM measure_performance;"),
            "4|7|2|1|12|3456|2026-01-02 03:04:05\n");
  EXPECT_EQ(Shell("SELECT project_id, scenario_id, iteration, retry_count, timestamp, measurement, power_list "
                  "FROM measure_energy;"),
            "4|7|2|1|2026-01-02 03:04:06|1.25|10.5;11\n");
  EXPECT_EQ(Shell("SELECT project_id, scenario_id, iteration, retry_count, timestamp, error_number, error_message "
                  "FROM errors;"),
            "4|7|2|1|2026-01-02 03:04:07|-5|" + quoted + "\n");
  EXPECT_EQ(Shell("SELECT project_id, scenario_id, iteration, retry_count, timestamp, level, component, message "
                  "FROM log;"),
            "4|7|2|1|2026-01-02 03:04:08|3|Ampwell|" + quoted + "\n");
}

TEST_F(RunRowsTest, AFailedInsertIsReportedAndAnotherConnectionIsUsedWhenGiven) {
  Sql("DROP TABLE errors;");
  EXPECT_NE(core::WriteErrorRow(core::RunIds{}, "", 1, "lost"), 0);
  KeptConnection kept;
  EXPECT_EQ(core::WriteLogRow(core::RunIds{1, 2, 3, 4}, "t", 5, "c", "m", kept), 0);
  EXPECT_NE(kept.sql_.find("INSERT INTO 'log'"), std::string::npos);
  // Four run identifiers plus timestamp, level, component and message.
  EXPECT_EQ(kept.arg_count_, 8u);
  // The process's own log table stays empty, so the row went only to the given connection.
  EXPECT_EQ(Shell("SELECT count(*) FROM log;"), "0\n");
}

TEST(LocalTimestampTest, LocalTimeWithABlankAndWholeSeconds) {
  // Any fixed moment will do: the expected text is built with localtime_r and so follows the
  // machine's time zone.
  std::time_t when = 1700000000;
  std::tm local{};
  ASSERT_NE(localtime_r(&when, &local), nullptr);
  char expected[32];
  // tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  EXPECT_EQ(core::FormatLocalTimestamp(when), expected);
  // Ten characters of date, one blank and eight of time.
  EXPECT_EQ(core::LocalTimestampNow().size(), 19u);
}

}  // namespace
