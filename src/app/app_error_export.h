#pragma once
// The export of a failed run's error rows for the user: the project's rows
// of table "errors" as "errors.csv" in
// "<desktop>/Results/<benchmark_name_ns>/Logs/<project>", with each error
// screenshot beside it as "error001.png", "error002.png", ... (numbered
// after the pictures already there).

#include <string>

namespace app {

// The export's folder. The project's name becomes one folder name: the
// characters a file name may not hold are dropped, and a name that is then
// empty, "." or ".." becomes "Project<id>", so that no name can lead
// outside the "Logs" folder.
std::string ErrorExportFolder(const std::string& desktop, const std::string& benchmark_name_ns, int project_id,
                              const std::string& project_name);

// Makes the folders and writes the file (overwriting an earlier export).
// False when a folder or the file cannot be made or a row not written;
// what was written stays.
bool ExportProjectErrors(int project_id, const std::string& folder);

}  // namespace app
