# Shared by every scenario's scripts (sourced, POSIX sh). The Debian
# programs come first on the path and read numbers in the C locale;
# "penwick" (timings) and "ampwell" (energy) lie beside the benchmark
# program. A script works in the folder of its scenario below Work.
set -u
PATH="/usr/bin:/bin:$PATH" LC_ALL=C && export PATH LC_ALL
WORK="$BENCHMARK_DIR/Work/$(basename "$(dirname "$0")")"
BIN="${VANTREL_PROGRAM_DIR:?the program folder is not set}"

# again <command> [arguments]: the command (or a function of the script),
# asked until it succeeds, three times at most. A tool that meets one
# refusal of the disk fails as if the work were bad; asked again, it finds
# the disk well. penwick asks the commands it times the same way.
again() {
  "$@" || "$@" || "$@"
}

# nonempty <file>...: each file is there and holds something.
nonempty() {
  for file in "$@"; do [ -s "$file" ] || return 1; done
}

# A script that fails (through fail, or a command the shell gave up on)
# takes the scenario's work files with it: after a failure the plan runs no
# verify step, and that step is what removes them. The next prepare starts
# afresh in any case.
trap 'status=$?; [ "$status" = 0 ] || { cd / && again rm -rf "$WORK"; }; exit "$status"' EXIT

# penwick and ampwell, when they fail, leave their reason here (the disk's
# own word, and the database's): the script's message carries it.
VANTREL_REASON_FILE="$WORK/.reason.$$" && export VANTREL_REASON_FILE

# fail <status> <message>: records the failure, ends the energy measurement
# of a script that set MEASURING, and ends the script with the full status
# (through the launcher's side channel when it does not fit 8 bits). Called
# as "penwick run ... || fail ...", a 125 from penwick means the step's work
# was done but its timing could not be stored: the message then says so
# instead of blaming the work. The reason penwick or ampwell left follows
# the message.
fail() {
  if [ "$?" = 125 ]; then set -- "$1" "the timing could not be recorded"; fi
  reason=$(cat "$VANTREL_REASON_FILE" 2>/dev/null) || reason=
  rm -f "$VANTREL_REASON_FILE"
  if [ -n "$reason" ]; then set -- "$1" "$2: $reason"; fi
  "$BIN/penwick" error "$1" "$2" || true
  if [ "${MEASURING:-0}" = 1 ]; then "$BIN/ampwell" stop || true; fi
  rm -f "$VANTREL_REASON_FILE"
  if [ -n "${VANTREL_STATUS_FILE:-}" ]; then echo "$1" > "$VANTREL_STATUS_FILE"; fi
  exit 1
}

# A command for "sh -c" that writes what its arguments print to the file
# named first, made afresh: a command asked again must not add to what a
# try that failed half wrote.
INTO='into=$1 && shift && "$@" > "$into"'

# A command for "sh -c" that runs its arguments three times, quietly: one
# start of a program or one opening of a file is too short to time alone.
THREE_TIMES='for i in 1 2 3; do "$@" > /dev/null || exit 1; done'

# keep_temp_in_work: the tools' own temporary files (groff's, Ghostscript's,
# the timing tool's status files) go to the scenario's work folder, so that
# one a tool could not remove goes with the work files. A script that finds
# no work folder (a prepare step, before it makes one) keeps TMPDIR.
keep_temp_in_work() {
  again mkdir -p "$WORK/.tmp" && TMPDIR="$WORK/.tmp" && export TMPDIR
}
[ ! -d "$WORK" ] || keep_temp_in_work || fail 3000 "cannot make $WORK/.tmp"
