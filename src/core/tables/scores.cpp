/*
 * Stores and looks up scores as rows told apart by five flags, written as literals in each
 * statement, while ids and scores are bound as parameters. Getters of a single score go through
 * Score, setters through Write. A getter finds a row only when its flags and ids agree with what
 * the matching setter wrote, so the two statements of such a pair must change together. Two reads
 * go their own way: the list of iteration scores, and the power samples, which come from another
 * table.
 */
#include "core/tables/scores.h"

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/tables/measure.h"
#include "core/tables/query.h"

namespace core {
namespace {

// The table name is put into the text by WithTable because SQL cannot bind a name as a parameter.
// The last two arguments are the results for no row and for a failed statement, both negative so
// that neither looks like a real score of 0.
double Score(const char* format, const SqlArgs& args) {
  return query::Real(WithTable(format, Scores::kTable), args, -1.0, -2.0);
}

int Write(const char* format, const SqlArgs& args) { return query::Run(WithTable(format, Scores::kTable), args); }

}  // namespace

// Binds the project alone: the flags 1, 0, 0, 0, 1 pick the row, the same five that
// SetOverallPerformance writes.
double Scores::GetOverallPerformance(int project_id) {
  return Score("SELECT score FROM '%s' WHERE project_id = ?1 AND performance = 1 AND energy = 0 AND battery = 0 AND "
               "scenario_score = 0 AND overall_score = 1",
               {SqlArg::Int(project_id)});
}

double Scores::GetOverallEnergy(int project_id) {
  return Score("SELECT score FROM '%s' WHERE project_id = ?1 AND performance = 0 AND energy = 1 AND battery = 0 AND "
               "scenario_score = 0 AND overall_score = 1",
               {SqlArg::Int(project_id)});
}

double Scores::GetOverallBattery(int project_id) {
  return Score("SELECT score FROM '%s' WHERE project_id = ?1 AND performance = 0 AND energy = 0 AND battery = 1 AND "
               "scenario_score = 0 AND overall_score = 1",
               {SqlArg::Int(project_id)});
}

// scenario_score = 1 keeps out the per-iteration rows of the same scenario, which carry 0 there,
// so the condition needs no test on iteration.
double Scores::GetScenarioPerformance(int project_id, int scenario_id) {
  return Score("SELECT score FROM '%s' WHERE project_id = ?1 AND scenario_id = ?2 AND performance = 1 AND energy = 0 "
               "AND battery = 0 AND scenario_score = 1 AND overall_score = 0",
               {SqlArg::Int(project_id), SqlArg::Int(scenario_id)});
}

double Scores::GetScenarioEnergy(int project_id, int scenario_id) {
  return Score("SELECT score FROM '%s' WHERE project_id = ?1 AND scenario_id = ?2 AND performance = 0 AND energy = 1 "
               "AND battery = 0 AND scenario_score = 1 AND overall_score = 0",
               {SqlArg::Int(project_id), SqlArg::Int(scenario_id)});
}

// The mean row of a subscenario has the same flags but a NULL iteration, and in SQL "iteration =
// ?4" is not true for NULL, so the mean is not returned here. For example,
// SetSubscenarioPerformance(7, 2, 3, 1, 50.0) writes the row that a call with 7, 2, 3, 1 finds.
double Scores::GetSubscenarioPerformance(int project_id, int scenario_id, int subscenario_id, int iteration) {
  return Score("SELECT score FROM '%s' WHERE project_id = ?1 AND scenario_id = ?2 AND subscenario_id = ?3 AND "
               "iteration = ?4 AND performance = 1 AND energy = 0 AND battery = 0 AND scenario_score = 0 AND "
               "overall_score = 0",
               {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(subscenario_id), SqlArg::Int(iteration)});
}

// Has no condition on subscenario_id, since SetIterationEnergy leaves that column out. The
// iteration number and scenario_score = 0 separate this row from the scenario's whole-run energy.
double Scores::GetIterationEnergy(int project_id, int scenario_id, int iteration) {
  return Score("SELECT score FROM '%s' WHERE project_id = ?1 AND scenario_id = ?2 AND iteration = ?3 AND "
               "performance = 0 AND energy = 1 AND battery = 0 AND scenario_score = 0 AND overall_score = 0",
               {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(iteration)});
}

// Reads the energy measurements' table, not the scores, so it bypasses Score and gives text.
std::string Scores::GetPowerList(int project_id, int scenario_id, int iteration) {
  return query::Text(WithTable("SELECT power_list FROM '%s' WHERE project_id = ?1 AND scenario_id = ?2 AND "
                               "iteration = ?3",
                               Measure::kEnergyTable),
                     {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(iteration)});
}

// Empties the list first, so scores of an earlier call do not mix with the new ones. True with an
// empty list means that no iteration has a score yet, which a caller must tell apart from false.
// The statement has no ORDER BY, so the scores must not be taken to be in iteration order.
bool Scores::GetSubscenarioIterationScores(int project_id, int scenario_id, int subscenario_id,
                                           std::vector<double>* scores) {
  scores->clear();
  // "iteration NOT NULL" leaves out the row of SetSubscenarioMean, whose flags are the same.
  // Without it, a mean stored earlier would count as one more iteration: 10, 20 and their mean 15
  // would come back as three scores.
  return ExecuteSql(WithTable("SELECT score FROM '%s' WHERE project_id = ?1 AND scenario_id = ?2 AND "
                              "subscenario_id = ?3 AND performance = 1 AND energy = 0 AND battery = 0 AND "
                              "scenario_score = 0 AND overall_score = 0 AND iteration NOT NULL",
                              kTable),
                    {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(subscenario_id)},
                    RealListRowCallback, scores) == 0;
}

// The flags 1, 0, 0, 0, 0 together with a real iteration number mark a single iteration's score.
// Subscenario 0 is stored as a number, not as NULL, so the getter can match it with "=".
int Scores::SetSubscenarioPerformance(int project_id, int scenario_id, int subscenario_id, int iteration,
                                      double score) {
  return Write("INSERT OR REPLACE INTO '%s' (project_id, scenario_id, subscenario_id, iteration, score, performance, "
               "energy, battery, scenario_score, overall_score) VALUES (?1, ?2, ?3, ?4, ?5, 1, 0, 0, 0, 0)",
               {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(subscenario_id), SqlArg::Int(iteration),
                SqlArg::Real(score)});
}

// Differs from an iteration's row only in the literal NULL for iteration, which is why the score
// is bound as ?4 here and as ?5 above.
int Scores::SetSubscenarioMean(int project_id, int scenario_id, int subscenario_id, double score) {
  return Write("INSERT OR REPLACE INTO '%s' (project_id, scenario_id, subscenario_id, iteration, score, performance, "
               "energy, battery, scenario_score, overall_score) VALUES (?1, ?2, ?3, NULL, ?4, 1, 0, 0, 0, 0)",
               {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(subscenario_id), SqlArg::Real(score)});
}

// Names no subscenario_id, so that column gets the table's default. The scenario_score flag is
// what the getter looks for.
int Scores::SetScenarioPerformance(int project_id, int scenario_id, double score) {
  return Write("INSERT OR REPLACE INTO '%s' (project_id, scenario_id, iteration, score, performance, energy, battery, "
               "scenario_score, overall_score) VALUES (?1, ?2, NULL, ?3, 1, 0, 0, 1, 0)",
               {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Real(score)});
}

// Scenario and iteration are NULL because the score covers the whole project.
int Scores::SetOverallPerformance(int project_id, double score) {
  return Write("INSERT OR REPLACE INTO '%s' (project_id, scenario_id, iteration, score, performance, energy, battery, "
               "scenario_score, overall_score) VALUES (?1, NULL, NULL, ?2, 1, 0, 0, 0, 1)",
               {SqlArg::Int(project_id), SqlArg::Real(score)});
}

// Both summary flags stay 0, so the iteration number alone places this score within the scenario.
int Scores::SetIterationEnergy(int project_id, int scenario_id, int iteration, double score) {
  return Write("INSERT OR REPLACE INTO '%s' (project_id, scenario_id, iteration, score, performance, energy, battery, "
               "scenario_score, overall_score) VALUES (?1, ?2, ?3, ?4, 0, 1, 0, 0, 0)",
               {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(iteration), SqlArg::Real(score)});
}

// The energy counterpart of SetScenarioPerformance: the 1 moves from the performance to the energy
// column, and GetScenarioEnergy asks for exactly that.
int Scores::SetScenarioEnergy(int project_id, int scenario_id, double score) {
  return Write("INSERT OR REPLACE INTO '%s' (project_id, scenario_id, iteration, score, performance, energy, battery, "
               "scenario_score, overall_score) VALUES (?1, ?2, NULL, ?3, 0, 1, 0, 1, 0)",
               {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Real(score)});
}

int Scores::SetOverallEnergy(int project_id, double score) {
  return Write("INSERT OR REPLACE INTO '%s' (project_id, scenario_id, iteration, score, performance, energy, battery, "
               "scenario_score, overall_score) VALUES (?1, NULL, NULL, ?2, 0, 1, 0, 0, 1)",
               {SqlArg::Int(project_id), SqlArg::Real(score)});
}

}  // namespace core
