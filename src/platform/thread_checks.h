#pragma once
// Promises about threads, checked where the code relies on them. The GUI,
// controller and harness code runs on the GUI thread only; a handler that is
// reached from another thread would race with everything else there, so the
// places where events enter say so with VANTREL_ASSERT_GUI_THREAD().
//
// The checks are on in debug builds and in the sanitizer build, where the
// tests run, and compiled out of release builds.

#include <wx/thread.h>

#if !defined(NDEBUG) || defined(VANTREL_SANITIZE) || defined(__SANITIZE_ADDRESS__)
#define VANTREL_THREAD_CHECKS 1
#else
#define VANTREL_THREAD_CHECKS 0
#endif

namespace platform {

// Reports the broken promise and where, on the standard error stream, and
// aborts: carrying on would corrupt state another thread owns.
[[noreturn]] void FailThreadCheck(const char* promise, const char* file, int line);

}  // namespace platform

#if VANTREL_THREAD_CHECKS
#define VANTREL_ASSERT_GUI_THREAD()                                                                     \
  do {                                                                                                  \
    if (!wxThread::IsMain()) ::platform::FailThreadCheck("runs on the GUI thread", __FILE__, __LINE__); \
  } while (0)
#else
#define VANTREL_ASSERT_GUI_THREAD() \
  do {                              \
  } while (0)
#endif
