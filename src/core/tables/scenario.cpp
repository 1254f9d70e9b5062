/*
 * Looks up scenarios, their operations, scripts and the files listed for encryption and hashing. A
 * scenario and its subscenarios share one table, with subscenario_id 0 for the scenario's own row
 * and higher numbers for the parts. Scripts and files are walked by id: a first-id call, then
 * next-id calls given the previous id, with the other getters reading columns of the row reached.
 * Nothing is cached, so each call sees the table as it is then.
 */
#include "core/tables/scenario.h"

#include "core/database/sql_text.h"
#include "core/tables/query.h"

namespace core {
namespace {

// Binds a to ?1 and b to ?2. Both are plain ints, so a swapped pair compiles and simply selects
// the wrong rows; check the order against the statement.
SqlArgs Ids(int a, int b) { return {SqlArg::Int(a), SqlArg::Int(b)}; }

// The column is joined into the text because names cannot be bound; callers pass fixed names only.
std::string RowSql(const char* column) {
  return WithTable(
      (std::string("SELECT ") + column + " FROM '%s' WHERE scenario_id = ?1 AND subscenario_id = ?2").c_str(),
      Scenario::kTable);
}

std::string ByIdSql(const char* column, const char* table) {
  return WithTable((std::string("SELECT ") + column + " FROM '%s' WHERE id = ?1").c_str(), table);
}

}  // namespace

std::string Scenario::GetAbbr(int scenario_id, int subscenario_id) {
  return query::Text(RowSql("abbr"), Ids(scenario_id, subscenario_id));
}

std::string Scenario::GetName(int scenario_id, int subscenario_id) {
  return query::Text(RowSql("name"), Ids(scenario_id, subscenario_id));
}

int Scenario::GetCalibration(int scenario_id, int subscenario_id) {
  return query::Int(RowSql("calibration"), Ids(scenario_id, subscenario_id));
}

int Scenario::GetTimeout(int scenario_id, int subscenario_id) {
  return query::Int(RowSql("timeout"), Ids(scenario_id, subscenario_id));
}

int Scenario::GetOpcount(int scenario_id, int subscenario_id) {
  return query::Int(RowSql("opcount"), Ids(scenario_id, subscenario_id));
}

// No row gives 0.0 and an SQL error -1.0, so a caller that needs a usable calibration has to test
// for a value above 0.
double Scenario::GetEnergyCalibration(int scenario_id, int subscenario_id) {
  return query::Real(RowSql("energy_cal"), Ids(scenario_id, subscenario_id), 0.0, -1.0);
}

bool Scenario::IsEnabled(int scenario_id, int subscenario_id) {
  return query::Flag(RowSql("enabled"), Ids(scenario_id, subscenario_id));
}

bool Scenario::UsesOverall(int scenario_id, int subscenario_id) {
  return query::Flag(RowSql("use_overall"), Ids(scenario_id, subscenario_id));
}

// Subscenario rows are searched as well, so an abbreviation used in several rows gives the
// scenario_id of the last match.
int Scenario::GetIdByAbbr(const std::string& abbr) {
  return query::Int(WithTable("SELECT scenario_id FROM '%s' WHERE abbr = ?1", kTable), {SqlArg::Text(abbr)});
}

std::vector<std::string> Scenario::GetEnabledAbbrs() {
  return query::TextList(WithTable("SELECT abbr FROM '%s' WHERE enabled = 1 AND subscenario_id = 0", kTable), {});
}

// The enabled column is not consulted, so a disabled scenario with use_overall set is still
// listed.
std::vector<std::string> Scenario::GetOverallAbbrs() {
  return query::TextList(WithTable("SELECT abbr FROM '%s' WHERE use_overall = 1 AND subscenario_id = 0", kTable),
                         {});
}

// Gives -1 on an SQL error, which the id list of GetSubscenarioIds cannot show: there a failed
// query may look like a scenario without parts.
int Scenario::GetSubscenarioCount(int scenario_id) {
  return query::Int(WithTable("SELECT COUNT(*) FROM '%s' WHERE scenario_id = ?1 AND subscenario_id > 0", kTable),
                    {SqlArg::Int(scenario_id)});
}

std::vector<int> Scenario::GetSubscenarioIds(int scenario_id) {
  return query::IntList(
      WithTable("SELECT subscenario_id FROM '%s' WHERE scenario_id = ?1 and subscenario_id > 0", kTable),
      {SqlArg::Int(scenario_id)});
}

// Counts the scripts of all sections together, while the first and next calls walk one section.
int Scenario::GetScriptCount(int scenario_id) {
  return query::Int(WithTable("SELECT COUNT(*) FROM '%s' WHERE scenario_id = ?1", kScriptTable),
                    {SqlArg::Int(scenario_id)});
}

std::vector<std::string> Scenario::GetOpids(int scenario_id, int subscenario_id) {
  return query::TextList(
      WithTable("SELECT opid FROM '%s' WHERE scenario_id = ?1 AND subscenario_id = ?2", kOpidTable),
      Ids(scenario_id, subscenario_id));
}

// COUNT(opid) skips rows whose opid is NULL, whereas GetOpids selects rows without that condition,
// so the two can differ in such a table.
int Scenario::CountOpids(int scenario_id, int subscenario_id) {
  return query::Int(
      WithTable("SELECT COUNT(opid) FROM '%s' WHERE scenario_id = ?1 AND subscenario_id = ?2", kOpidTable),
      Ids(scenario_id, subscenario_id));
}

int Scenario::CountSubscenarioOpids(int scenario_id, const std::vector<int>& subscenario_ids) {
  // One parameter per id: the list never becomes part of the statement.
  std::string in_list;
  // The scenario takes ?1, so the ids start at ?2: ids 3 and 5 give "IN (?2,?3)" with the
  // arguments scenario_id, 3, 5. An empty list leaves "IN ()", which SQLite accepts and which
  // matches nothing, so the count is 0.
  SqlArgs args{SqlArg::Int(scenario_id)};
  for (size_t i = 0; i < subscenario_ids.size(); ++i) {
    if (i > 0) in_list += ",";
    in_list += "?" + std::to_string(i + 2);
    args.push_back(SqlArg::Int(subscenario_ids[i]));
  }
  std::string sql = WithTable("SELECT COUNT(opid) FROM '%s' WHERE scenario_id = ?1 AND subscenario_id IN (", kOpidTable);
  return query::Int(sql + in_list + ")", args);
}

int Scenario::GetFirstScriptId(int scenario_id, const std::string& section) {
  return query::Int(WithTable("SELECT id FROM '%s' WHERE scenario_id = ?1 AND script_type = ?2 LIMIT 1", kScriptTable),
                    {SqlArg::Int(scenario_id), SqlArg::Text(section)});
}

// A walk has to stop at any result below 1. With positive ids, passing the 0 of the end or the -1
// of an error back as previous_id would match from the start of the table and begin the walk
// again.
int Scenario::GetNextScriptId(int previous_id, int scenario_id, const std::string& section) {
  return query::Int(
      WithTable("SELECT id FROM '%s' WHERE id > ?1 AND scenario_id = ?2 AND script_type = ?3 LIMIT 1", kScriptTable),
      {SqlArg::Int(previous_id), SqlArg::Int(scenario_id), SqlArg::Text(section)});
}

std::string Scenario::GetScriptName(int id) { return query::Text(ByIdSql("name", kScriptTable), {SqlArg::Int(id)}); }

// The empty text stands for no such row as well as for a failed read.
std::string Scenario::GetScriptExecutable(int id) {
  return query::Text(ByIdSql("executable", kScriptTable), {SqlArg::Int(id)});
}

bool Scenario::IsScriptBackground(int id) { return query::Flag(ByIdSql("background", kScriptTable), {SqlArg::Int(id)}); }

bool Scenario::IsScriptConcurrent(int id) { return query::Flag(ByIdSql("concurrent", kScriptTable), {SqlArg::Int(id)}); }

int Scenario::GetFirstEncryptId(int scenario_id) {
  return query::Int(WithTable("SELECT id FROM '%s' WHERE scenario_id = ?1 LIMIT 1", kEncryptTable),
                    {SqlArg::Int(scenario_id)});
}

int Scenario::GetNextEncryptId(int previous_id, int scenario_id) {
  return query::Int(WithTable("SELECT id FROM '%s' WHERE id > ?1 AND scenario_id = ?2 LIMIT 1", kEncryptTable),
                    Ids(previous_id, scenario_id));
}

int Scenario::GetFirstEncryptIdByStatus(int file_status) {
  return query::Int(WithTable("SELECT id FROM '%s' WHERE file_status = ?1 LIMIT 1", kEncryptTable),
                    {SqlArg::Int(file_status)});
}

// Searches only behind previous_id, so a walk can change the status of the row it stands on and
// still go on from there.
int Scenario::GetNextEncryptIdByStatus(int previous_id, int file_status) {
  return query::Int(WithTable("SELECT id FROM '%s' WHERE id > ?1 AND file_status = ?2 LIMIT 1", kEncryptTable),
                    Ids(previous_id, file_status));
}

std::string Scenario::GetEncryptPath(int id) { return query::Text(ByIdSql("path", kEncryptTable), {SqlArg::Int(id)}); }

std::string Scenario::GetEncryptType(int id) { return query::Text(ByIdSql("type", kEncryptTable), {SqlArg::Int(id)}); }

// The new status is ?1 and the id ?2, the reverse of this method's parameters. A row given another
// status no longer turns up in walks for its old one.
int Scenario::SetEncryptFileStatus(int id, int file_status) {
  return query::Run(WithTable("UPDATE '%s' SET file_status = ?1 WHERE id = ?2", kEncryptTable),
                    Ids(file_status, id));
}

int Scenario::GetFirstHashId(int scenario_id) {
  return query::Int(WithTable("SELECT id FROM '%s' WHERE scenario_id = ?1 LIMIT 1", kHashTable),
                    {SqlArg::Int(scenario_id)});
}

// Same walk as for scripts, but tied to the scenario alone, with no section to narrow it.
int Scenario::GetNextHashId(int previous_id, int scenario_id) {
  return query::Int(WithTable("SELECT id FROM '%s' WHERE id > ?1 AND scenario_id = ?2 LIMIT 1", kHashTable),
                    Ids(previous_id, scenario_id));
}

std::string Scenario::GetHashPath(int id) { return query::Text(ByIdSql("path", kHashTable), {SqlArg::Int(id)}); }

std::string Scenario::GetHashType(int id) { return query::Text(ByIdSql("type", kHashTable), {SqlArg::Int(id)}); }

// An empty result means that no hash could be read, so a caller should not compare it as if it
// were one.
std::string Scenario::GetHash(int id) { return query::Text(ByIdSql("hash", kHashTable), {SqlArg::Int(id)}); }

}  // namespace core
