#pragma once
// A connection on which statements with bound values run. The program, the
// logger's front end and the tables use the process's one connection
// (GlobalConnection); the power meter server library writes through a
// connection each loading process opens for itself.

#include <string>

#include "core/database/database.h"

namespace core {

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  // Runs the statement(s) with `args` bound to ?1, ?2, ... SQLite's result
  // code (0 success); non-zero when the connection is not open.
  virtual int Run(const std::string& sql, const SqlArgs& args) = 0;
};

// The process's one connection (OpenDatabase / ExecuteSql); lives as long as
// the process.
SqlConnection& GlobalConnection();

}  // namespace core
