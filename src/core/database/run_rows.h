#pragma once
// The rows a run writes, in one place for every writer: the program's run
// log, the logger library's front end (timings and failed steps) and the
// power meter server library (energy and its own log lines). Each row
// carries the run's identifiers and a local time stamp (local_timestamp.h).
// Values are bound, never spliced into the statement.
//
// Each writer answers SQLite's result code: 0 when the row was inserted.
// A writer in a process of its own (the logger's front end, the meter's
// library) asks for RowTries::kUpToThree: a write the database refuses is
// made again, never twice (run_rows.cpp says how). Inside a transaction a
// caller holds, one try: a refusal there is the caller's to redo whole.

#include <cstdint>
#include <string>

#include "core/database/run_ids.h"
#include "core/database/sql_connection.h"

namespace core {

namespace run_table {
constexpr const char* kPerformance = "measure_performance";
constexpr const char* kEnergy = "measure_energy";
constexpr const char* kErrors = "errors";
constexpr const char* kLog = "log";
}  // namespace run_table

enum class RowTries { kOnce, kUpToThree };

// One timed operation (milliseconds).
int WritePerformanceRow(const RunIds& run, int64_t opid, int64_t measurement, const std::string& timestamp,
                        SqlConnection& connection = GlobalConnection(), RowTries tries = RowTries::kOnce);

// One measured scenario run: energy and the power samples.
int WriteEnergyRow(const RunIds& run, const std::string& timestamp, double measurement,
                   const std::string& power_list, SqlConnection& connection = GlobalConnection(), RowTries tries = RowTries::kOnce);

// One failed step.
int WriteErrorRow(const RunIds& run, const std::string& timestamp, int32_t error_number, const std::string& message,
                  SqlConnection& connection = GlobalConnection(), RowTries tries = RowTries::kOnce);

// One record of the run log.
int WriteLogRow(const RunIds& run, const std::string& timestamp, int level, const std::string& component,
                const std::string& message, SqlConnection& connection = GlobalConnection(), RowTries tries = RowTries::kOnce);

}  // namespace core
