#include "core/database/sql_connection.h"

namespace core {
namespace {

class GlobalSqlConnection final : public SqlConnection {
 public:
  int Run(const std::string& sql, const SqlArgs& args) override { return ExecuteSql(sql, args); }
};

}  // namespace

SqlConnection& GlobalConnection() {
  // Never destroyed: rows may still be written while static objects go.
  static GlobalSqlConnection* connection = new GlobalSqlConnection;
  return *connection;
}

}  // namespace core
