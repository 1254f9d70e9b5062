#pragma once
// Where the program's own libraries lie. The program loads its companion
// libraries (the logger library, the power meter server library) by absolute
// path from its own folder, never through the library search path, so no
// library planted elsewhere can stand in for them.
//
// The folder is the running executable's, unless VANTREL_PROGRAM_DIR names
// another one: test programs live apart from the libraries they load and
// point it at the build's library folder. The program also hands the folder
// on to the workload scripts in that variable, so that they find the logger
// library's command-line front end ("penwick") beside the program.

#include <string>

#include "platform/environment.h"

namespace platform {

constexpr const char* kProgramFolderVariable = env::kProgramDir;

// The program's folder without a trailing slash; empty when neither the
// variable nor the executable's path can be read.
std::string ProgramFolder();

// The absolute path of `file_name` in the program's folder; empty when the
// folder is unknown.
std::string ProgramLibraryPath(const std::string& file_name);

// Sets VANTREL_PROGRAM_DIR to the program's folder unless it is set, so
// that every child started later inherits it. Called once at start-up.
void ExportProgramFolder();

}  // namespace platform
