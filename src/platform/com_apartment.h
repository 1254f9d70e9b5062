#pragma once
// COM's per-thread initialisation, as far as the emulated machine needs it:
// each thread counts its initialisations, the first answers S_OK and every
// further one S_FALSE, and each must be undone once. Clients that take part
// (the WMI client) balance their own initialisation; tests read the count to
// see that they do. The count is the calling thread's own.

#include <cstdint>

namespace platform {

constexpr int32_t kComOk = 0;
constexpr int32_t kComFalse = 1;

int32_t ComInitialize();
// Undoes one initialisation of this thread; nothing when there is none.
void ComUninitialize();
int ComInitializationCount();

}  // namespace platform
