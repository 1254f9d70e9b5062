#pragma once
// The benchmark's scenarios as they ship with the database: table "scenario"
// (one row per scenario, subscenario_id 0, and one per subscenario) and the
// tables of their scripts, protected files, verified files and timed
// operations. Only the protected files' status is ever written.
//
// Integer getters give 0 when no row matches and -1 on an SQL error; text
// getters "" for both; flags are true only for "1" or "TRUE". Id walks
// (GetFirst.../GetNext...) give the next id in ascending order, 0 at the end
// and -1 on an SQL error, so a caller loops while the result is above 0.

#include <string>
#include <vector>

namespace core {

class Scenario {
 public:
  static constexpr const char* kTable = "scenario";
  static constexpr const char* kScriptTable = "scenario_script";
  static constexpr const char* kEncryptTable = "scenario_encrypt";
  static constexpr const char* kHashTable = "scenario_hash";
  static constexpr const char* kOpidTable = "scenario_opid";

  // One scenario or subscenario row.
  static std::string GetAbbr(int scenario_id, int subscenario_id);
  static std::string GetName(int scenario_id, int subscenario_id);
  static int GetCalibration(int scenario_id, int subscenario_id);
  static int GetTimeout(int scenario_id, int subscenario_id);
  static int GetOpcount(int scenario_id, int subscenario_id);
  // 0.0 when no row, -1.0 on an SQL error.
  static double GetEnergyCalibration(int scenario_id, int subscenario_id);
  static bool IsEnabled(int scenario_id, int subscenario_id);
  static bool UsesOverall(int scenario_id, int subscenario_id);

  // Lists and counts. The two abbreviation lists select the stored value 1.
  static int GetIdByAbbr(const std::string& abbr);
  static std::vector<std::string> GetEnabledAbbrs();
  static std::vector<std::string> GetOverallAbbrs();
  static int GetSubscenarioCount(int scenario_id);
  static std::vector<int> GetSubscenarioIds(int scenario_id);
  static int GetScriptCount(int scenario_id);

  // Timed operations mapped to a scenario (subscenario 0) or a subscenario.
  static std::vector<std::string> GetOpids(int scenario_id, int subscenario_id);
  static int CountOpids(int scenario_id, int subscenario_id);
  // Operations mapped to any of the subscenarios; 0 for an empty list.
  static int CountSubscenarioOpids(int scenario_id, const std::vector<int>& subscenario_ids);

  // Scripts of one section ("initialize", "script", "verify"), in id order.
  static int GetFirstScriptId(int scenario_id, const std::string& section);
  static int GetNextScriptId(int previous_id, int scenario_id, const std::string& section);
  static std::string GetScriptName(int id);
  static std::string GetScriptExecutable(int id);
  static bool IsScriptBackground(int id);
  static bool IsScriptConcurrent(int id);

  // Protected files; file status 1 while the plaintext lies at the path.
  static int GetFirstEncryptId(int scenario_id);
  static int GetNextEncryptId(int previous_id, int scenario_id);
  static int GetFirstEncryptIdByStatus(int file_status);
  static int GetNextEncryptIdByStatus(int previous_id, int file_status);
  static std::string GetEncryptPath(int id);
  static std::string GetEncryptType(int id);
  static int SetEncryptFileStatus(int id, int file_status);

  // Files whose digest is verified.
  static int GetFirstHashId(int scenario_id);
  static int GetNextHashId(int previous_id, int scenario_id);
  static std::string GetHashPath(int id);
  static std::string GetHashType(int id);
  static std::string GetHash(int id);
};

}  // namespace core
