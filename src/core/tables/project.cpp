/*
 * Creates projects and reads or updates single columns of their rows. Most accessors build a
 * statement for one column and run it through the query helpers, which settle the result on no row
 * or on an error. New ids come from a cached base guarded by a mutex, filled from the table on
 * first use and moved on after each successful insert. When the connection moves to another
 * database file, the base has to be forgotten before the next project is created.
 */
#include "core/tables/project.h"

#include <ctime>
#include <mutex>

#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/tables/query.h"
#include "core/tables/scriptlog.h"
#include "platform/text.h"

namespace core {
namespace {

// The id of the project made last; read from the table on first use.
std::mutex g_id_base_mutex;
// Read and written only with g_id_base_mutex held, together with the base it describes.
bool g_id_base_known = false;
int g_id_base = 0;

// A column name cannot be bound, so it is joined into the text. That text is then the format for
// the table name, so column must be a fixed name without a '%'.
std::string ByIdSql(const char* column) {
  return WithTable((std::string("SELECT ") + column + " FROM '%s' WHERE id = ?1").c_str(), Project::kTable);
}

// The value is always ?1 and the id ?2. An id without a row still gives 0, as the update ran.
int SetById(const char* assignment, SqlArg value, int id) {
  return query::Run(WithTable((std::string("UPDATE '%s' SET ") + assignment + " = ?1 WHERE id = ?2").c_str(),
                              Project::kTable),
                    {std::move(value), SqlArg::Int(id)});
}

// The found flag tells a missing project from one whose error number is 0.
struct ErrorRow {
  bool found = false;
  int number = 0;
  std::string message;
};

int ErrorRowCallback(void* context, int, char** values, char**) {
  auto* row = static_cast<ErrorRow*>(context);
  row->found = true;
  // Both columns may be NULL, as the message is in a new project, so each is checked before it is
  // used.
  row->number = values[0] != nullptr ? TextToIntOrMinusOne(values[0]) : 0;
  row->message = values[1] != nullptr ? values[1] : "";
  return 0;
}

}  // namespace

int CreateProject(const std::string& name, int iterations, const std::string& scenario_list, bool energy_test,
                  bool battery_test) {
  // Held from reading the base to storing the new one, so two threads cannot insert the same id.
  std::lock_guard<std::mutex> lock(g_id_base_mutex);
  if (!g_id_base_known) {
    // The highest id, not the row count: after a deletion the count would
    // point at an id that is still taken.
    int max_id = Project::GetMaxId();
    // The base stays unknown after a failed read, so the next call tries the table again.
    if (max_id < 0) return -1;
    g_id_base = max_id;
    g_id_base_known = true;
  }
  int id = g_id_base + 1;
  int rc = query::Run(WithTable("INSERT INTO '%s' (id, name, iterations, scenario_list, start_time, end_time, "
                                "energy_test, battery_test, valid, submitted, error_number, error_message) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, NULL, ?6, ?7, 0, 0, 0, NULL)",
                                Project::kTable),
                      {SqlArg::Int(id), SqlArg::Text(name), SqlArg::Int(iterations), SqlArg::Text(scenario_list),
                       SqlArg::Text(FormatLocalTimestamp(std::time(nullptr))), SqlArg::Int(energy_test ? 1 : 0),
                       SqlArg::Int(battery_test ? 1 : 0)});
  // The base moves only after the insert succeeded. With a base of 7, a refused insert of 8 leaves
  // 7, and the next call tries 8 again.
  if (rc != 0) return -1;
  g_id_base = id;
  return id;
}

void Project::ForgetIdBase() {
  // Waits for a running CreateProject, which would otherwise store its id over the reset.
  std::lock_guard<std::mutex> lock(g_id_base_mutex);
  g_id_base_known = false;
  g_id_base = 0;
}

int Project::GetMaxId() { return query::Int(WithTable("SELECT Max(id) FROM '%s'", kTable), {}); }

std::string Project::GetName(int id) { return query::Text(ByIdSql("name"), {SqlArg::Int(id)}); }

query::Found Project::FindName(int id, std::string* name) {
  return query::FindText(ByIdSql("name"), {SqlArg::Int(id)}, name);
}

std::vector<std::string> Project::GetNames() { return query::TextList(WithTable("SELECT name FROM '%s'", kTable), {}); }

int Project::GetIterations(int id) { return query::Int(ByIdSql("iterations"), {SqlArg::Int(id)}); }

std::vector<std::string> Project::GetScenarioList(int id) {
  std::string text = query::Text(ByIdSql("scenario_list"), {SqlArg::Int(id)});
  std::vector<std::string> abbrs;
  if (text.empty()) return abbrs;
  // Adjacent commas give an empty item; a trailing comma gives none.
  size_t start = 0;
  // "A,,B," gives "A", "" and "B": start moves 0, 2, 3, 5, and 5 is the text's length, so nothing
  // follows the last comma.
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    abbrs.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return abbrs;
}

wxDateTime Project::GetEndTime(int id) {
  std::string text = query::Text(ByIdSql("end_time"), {SqlArg::Int(id)});
  wxDateTime when;
  wxString::const_iterator end;
  wxString value = platform::FromUtf8(text);
  // Returns a fresh invalid date when parsing fails, not one that may be partly filled.
  if (text.empty() || !when.ParseFormat(value, "%Y-%m-%d %H:%M:%S", &end)) return wxDateTime();
  return when;
}

int Project::GetErrorNumber(int id) { return query::Int(ByIdSql("error_number"), {SqlArg::Int(id)}); }

std::string Project::GetErrorMessage(int id) { return query::Text(ByIdSql("error_message"), {SqlArg::Int(id)}); }

bool Project::ReadError(int id, int* number, std::string* message) {
  return FindError(id, number, message) == query::Found::kValue;
}

// Reads into a local row first, so number and message keep their old values unless the result is
// kValue.
query::Found Project::FindError(int id, int* number, std::string* message) {
  ErrorRow row;
  const std::string sql = WithTable("SELECT error_number, error_message FROM '%s' WHERE id = ?1", kTable);
  if (ExecuteSql(sql, {SqlArg::Int(id)}, ErrorRowCallback, &row) != 0) return query::Found::kFailed;
  if (!row.found) return query::Found::kMissing;
  *number = row.number;
  *message = row.message;
  return query::Found::kValue;
}

bool Project::IsValid(int id) { return query::Flag(ByIdSql("valid"), {SqlArg::Int(id)}); }
bool Project::IsEnergyTest(int id) { return query::Flag(ByIdSql("energy_test"), {SqlArg::Int(id)}); }
bool Project::IsBatteryTest(int id) { return query::Flag(ByIdSql("battery_test"), {SqlArg::Int(id)}); }

int Project::SetName(int id, const std::string& name) { return SetById("name", SqlArg::Text(name), id); }

int Project::SetIterations(int id, int count) { return SetById("iterations", SqlArg::Int(count), id); }

// An abbreviation must not contain a comma, since GetScenarioList would split it. An empty last
// item is lost too: "A" and "" are stored as "A," and read back as "A" alone.
int Project::SetScenarioList(int id, const std::vector<std::string>& abbrs) {
  std::string joined;
  for (size_t i = 0; i < abbrs.size(); ++i) {
    if (i > 0) joined += ",";
    joined += abbrs[i];
  }
  return SetById("scenario_list", SqlArg::Text(joined), id);
}

int Project::SetEnergyTest(int id, bool energy_test) {
  return SetById("energy_test", SqlArg::Int(energy_test ? 1 : 0), id);
}

int Project::SetEndTime(int id, const wxDateTime& when) {
  // An invalid date is refused before the statement, leaving the stored end time as it was.
  if (!when.IsValid()) return -1;
  return SetById("end_time", SqlArg::Text(FormatLocalTimestamp(when.GetTicks())), id);
}

int Project::SetErrorNumber(int id, int code) { return SetById("error_number", SqlArg::Int(code), id); }

int Project::SetErrorMessage(int id, const std::string& text) {
  return SetById("error_message", SqlArg::Text(text), id);
}

// With two separate updates, a failure of the second would leave the new number beside the old
// text.
int Project::SetError(int id, int code, const std::string& text) {
  return query::Run(WithTable("UPDATE '%s' SET error_number = ?1 , error_message = ?2 WHERE id = ?3", kTable),
                    {SqlArg::Int(code), SqlArg::Text(text), SqlArg::Int(id)});
}

int Project::SetValid(int id, bool valid) { return SetById("valid", SqlArg::Int(valid ? 1 : 0), id); }

int Project::SetValidDesc(int id, const std::string& text) {
  // NULL is written as a literal here, so the id is ?1 and not ?2 as in SetById.
  if (text.empty()) return query::Run(WithTable("UPDATE '%s' SET valid_desc = NULL WHERE id = ?1", kTable), {SqlArg::Int(id)});
  return SetById("valid_desc", SqlArg::Text(text), id);
}

}  // namespace core
