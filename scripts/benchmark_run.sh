#!/usr/bin/env bash
# Sourced by scripts/demo and scripts/calibrate (bash, from the repository's
# top folder): a fresh installation made by the release build, and one whole
# benchmark run in it, unattended, through the program's command line. Run
# on its own it only answers --help.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  usage() {
    cat <<'TEXT'
usage: scripts/benchmark_run.sh --help
  Not a command of its own: scripts/demo and scripts/calibrate source it (bash, from
  the repository's top folder) for two functions:
    fresh_installation <folder>           makes the installation anew with the release
                                          build and points the environment at it
    run_benchmark <project> <iterations>  runs one whole benchmark of a new project
                                          there, unattended, across the plan's reboot
TEXT
  }
  case "$#:${1:-}" in
    1:--help | 1:-h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
fi

bin=build-release/bin

# fresh_installation <folder>: makes the installation anew (the results of an
# earlier run there are not kept) and points the environment at it.
fresh_installation() {
  rm -rf "$1"
  "$bin/vantrel-make-installation" install "$1"
  export BENCHMARK_DIR="$PWD/$1"
  export VANTREL_MACHINE="$BENCHMARK_DIR/Machine"
  # The emulated machine's user has a desktop of its own, where the run's
  # report goes (the host's desktop is never written to) ...
  export XDG_DESKTOP_DIR="$VANTREL_MACHINE/Users/Demo/Desktop"
  # ... and a home and application-data folder of its own: the program keeps
  # its single-instance lock and the prefetch copy there.
  export HOME="$VANTREL_MACHINE/Users/Demo"
  export APPDATA="$HOME/AppData/Roaming"
  mkdir -p "$XDG_DESKTOP_DIR" "$APPDATA"
}

# run_benchmark <project name> <iterations>: a whole benchmark of a new
# project, its iterations after the system-conditioning pass. The program
# prepares the project, registers itself to start again at the machine's
# next boot and runs the run plan with its heads-up display until the plan's
# reboot row ends it the way a reboot does. The machine tool then boots the
# emulated machine, which starts the program again; it resumes the run after
# the reboot row, finishes it (scores, the protected PDF report) and exits,
# as a run started with a project name does. Both need a display. (The
# steps go to bash as text: xvfb-run is a /bin/sh script, which does not pass
# exported bash functions on.)
run_benchmark() {
  export bin project="$1" iterations="$2"
  local steps='"$bin/Vantrel25" -p "$project" -i "$iterations" || true
"$bin/vantrel-machine" boot --max-boots 3'
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c "$steps"
  else
    bash -c "$steps"
  fi
}
