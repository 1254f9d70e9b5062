#pragma once
// A companion library of the program that the workload scripts load too: the
// timing library and the power meter server library. It is loaded by
// absolute path from the program's folder (platform/program_folder.h), never
// through the library search path, with its symbols resolved at once, and
// stays loaded as long as the object lives.
//
// Each such library takes the run through one configuration export that
// checks the installation's access token; PrepareConfig does the steps that
// call begins with.

#include <wx/dynlib.h>

#include <memory>
#include <string>

namespace core {

class CompanionLibrary {
 public:
  // Loads `file_name`; on failure the object stays without a library.
  // `name` is the binding's name in log lines ("Logger", "PowerMeter").
  CompanionLibrary(const std::string& file_name, const std::string& name);
  ~CompanionLibrary();
  CompanionLibrary(const CompanionLibrary&) = delete;
  CompanionLibrary& operator=(const CompanionLibrary&) = delete;

  bool IsLoaded() const;

  // Finds the configuration export `export_name` and reads the access token
  // the library checks (never logged). False, logged under "<name>::Config",
  // when there is no library or no such export, or when the token cannot be
  // read.
  template <typename Function>
  bool PrepareConfig(const char* export_name, Function* function, std::string* token) const {
    void* symbol = nullptr;
    if (!PrepareConfigSymbol(export_name, &symbol, token)) return false;
    *function = reinterpret_cast<Function>(symbol);
    return true;
  }

 private:
  bool PrepareConfigSymbol(const char* export_name, void** symbol, std::string* token) const;

  std::string name_;
  std::unique_ptr<wxDynamicLibrary> library_;
};

}  // namespace core
