// What the preloaded shims share: whether a shim acts in this process. A
// shim is inherited by every program the run starts; the environment
// variable a shim reads names the one program (by its file name) it acts
// in, and with none named it acts in every program.

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int RunsTheProgramNamedIn(const char* variable) {
  const char* wanted = getenv(variable);
  if (wanted == NULL || *wanted == '\0') return 1;
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return 0;
  program[length] = '\0';
  const char* name = strrchr(program, '/');
  return strcmp(name != NULL ? name + 1 : program, wanted) == 0;
}
