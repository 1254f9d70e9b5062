# Shared by the compression scripts (sourced, POSIX sh).
# The work folder lies below the installation; "penwick" (the logger's
# front end) lies beside the benchmark program.
set -u
WORK="$BENCHMARK_DIR/Work/compression"
DATA="$WORK/data.txt"
PENWICK="${VANTREL_PROGRAM_DIR:?the program folder is not set}/penwick"

# fail <status> <message>: records the failure and ends the script with the
# full status (through the launcher's side channel when it does not fit 8 bits).
fail() {
  "$PENWICK" error "$1" "$2" || true
  if [ -n "${VANTREL_STATUS_FILE:-}" ]; then echo "$1" > "$VANTREL_STATUS_FILE"; fi
  exit 1
}
