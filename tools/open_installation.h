#pragma once
// Opens the database of the installation named by BENCHMARK_DIR for a
// command-line tool that works on an existing installation (the inspector,
// the run tool). Only the installation builder makes databases: this never
// creates a file, and refuses a database that holds no benchmark (an empty
// file, another program's database, a key that is not this installation's)
// or that is damaged, before anything is written into it.

#include <string>

#include "platform/instance_lock.h"
#include "platform/status.h"

namespace install {

// The process's connection is open on success and closed on failure. The
// status's text says what is wrong in words a user can act on.
platform::Status OpenNamedInstallation();

// Takes the lock of the installation named by BENCHMARK_DIR into `lock`, as
// the program takes it at start-up: a tool that drives a run holds it until
// it ends. Not ok when there is no installation, the lock file cannot be
// made, or another process holds the lock; the text says which.
platform::Status LockNamedInstallation(platform::InstanceLock* lock);

}  // namespace install
