/*
 * Writes a project's rows of the errors table to a CSV file in a folder of the user's desktop.
 * ErrorExportFolder only computes the path and touches no disk; ExportProjectErrors creates
 * whatever folder it is given and writes there, so a caller uses the first to feed the second.
 */
#include "app/app_error_export.h"

#include <cstdio>
#include <memory>

#include "core/database/database.h"
#include "core/tables/errors.h"
#include "core/utilities/database_utilities.h"
#include "platform/files.h"
#include "system/folders_and_text.h"

namespace app {
namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string ErrorExportFolder(const std::string& desktop, const std::string& benchmark_name_ns, int project_id,
                              const std::string& project_name) {
  std::string leaf = sys::RemoveForbiddenFileNameChars(project_name);
  if (leaf.empty() || leaf == "." || leaf == "..") leaf = "Project" + std::to_string(project_id);
  // A product of ".." here would cancel the "Results" part of the path.
  std::string product = sys::RemoveForbiddenFileNameChars(benchmark_name_ns);
  if (product.empty() || product == "." || product == "..") product = "Benchmark";
  return platform::JoinPath(
      platform::JoinPath(platform::JoinPath(platform::JoinPath(desktop, "Results"), product), "Logs"), leaf);
}

bool ExportProjectErrors(int project_id, const std::string& folder) {
  if (!platform::MakeDirectories(folder).ok()) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(platform::JoinPath(folder, "errors.csv").c_str(), "wb"));
  if (!file) return false;
  return core::ExportTableToCsv(core::Errors::kTable, file.get(), "project_id = ?1", {core::SqlArg::Int(project_id)}, folder) ==
         0;
}

}  // namespace app
