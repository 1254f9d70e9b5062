#pragma once
// Makes an installation folder (BENCHMARK_DIR) from the repository's install/
// tree: fresh secrets, the encrypted database with its schema and shipped
// rows, and the emulated machine root. The demo and every test that needs a
// whole installation use it.

#include <functional>
#include <string>

#include "platform/status.h"

namespace install {

struct InstallationPaths {
  std::string benchmark_dir;  // the new installation
  std::string database;       // <benchmark_dir>/Config/Vantrel25.db
  std::string secrets;        // <benchmark_dir>/Config/secrets
  std::string machine_root;   // <benchmark_dir>/Machine
};

InstallationPaths PathsFor(const std::string& benchmark_dir);

// Builds the installation from `source_dir` (the repository's install/
// folder) into `benchmark_dir`, all or nothing (see BuildAside).
platform::Status BuildInstallation(const std::string& source_dir, const std::string& benchmark_dir);

// Runs `build` on a new temporary folder beside `benchmark_dir` and, when it
// succeeds, renames that folder into place; when it fails, removes it, so a
// failed attempt leaves nothing behind and a retry starts clean. Refuses a
// `benchmark_dir` that exists and is not an empty folder, so no results are
// ever overwritten; its parent folder must exist.
platform::Status BuildAside(const std::string& benchmark_dir,
                            const std::function<platform::Status(const std::string& staging_dir)>& build);

// The installation's source folder (the repository's install/) by its full
// path, links resolved. When `source_dir` is no such folder, an error that
// says which full path it stands for, what is wrong with it and what to
// pass instead.
platform::Status ResolveSourceFolder(const std::string& source_dir, std::string* resolved);

// The absolute path of an installation folder that may not exist yet: its
// parent folder must.
platform::Status AbsoluteInstallationPath(const std::string& path, std::string* absolute);

// The steps of BuildInstallation on a folder of its own (a staging folder):
// fresh secrets, the database with its schema and shipped rows, the machine
// root, the XML schemas (Config/Schema), and the registry keys the program
// writes to later.
platform::Status BuildInstallationInto(const std::string& source_dir, const std::string& benchmark_dir);

// Adds the benchmark's scenarios to an installation made by
// BuildInstallation: runs the SQL files of `source_dir`/scenarios in name
// order, copies the workload scripts of `source_dir`/workloads into
// `benchmark_dir`/workloads and protects the files the scenarios list
// (ProtectWorkloads). Kept apart from BuildInstallation so that test
// installations start with empty scenario tables of their own.
platform::Status AddScenarios(const std::string& source_dir, const std::string& benchmark_dir);

// Adds the benchmark's texts to an installation made by BuildInstallation:
// runs the SQL files of `source_dir`/texts in name order (the translation
// table's rows). Kept apart for the same reason as the scenarios: test
// installations start with an empty translation table of their own.
platform::Status AddTexts(const std::string& source_dir, const std::string& benchmark_dir);

// Opens the process's database connection to the installation, keyed from
// its own secrets file. A missing database is an error, never created.
platform::Status OpenInstallationDatabase(const InstallationPaths& paths);

// Runs the statements of one SQL file against the open database, inside one
// transaction.
platform::Status RunSqlFile(const std::string& path);

}  // namespace install
