"""The traced fault sweep (fault_sweep.py --traced): its points are found
by tracing a whole run, not by a list of files.

usage: fault_sweep.py BUILD_FOLDER --traced [-j N] [--spread K | --per-kind K]
                      [--database-spread K] [--starts LIST] [--calls LIST]
                      [--programs LIST] [--all-programs] [--classes LIST]
                      [--only LIST] [--skip LIST] [--skip-issue] [--issue]
                      [--found] [--suite] [--strict-suite] [--record]
                      [--disk | --disk-only] [--disk-kinds LIST]
                      [--disk-moments LIST] [--list] [--keep] [--verbose]

First the run goes once without a fault, every program it starts traced by
the file fault shim's sweep mode (LD_PRELOAD, inherited by each child: the
machine tool's boot, the program, the energy sampler, the machine's
stand-in programs, scripts) and the program's statements by the database's
shim, into one trace per start. The starts:
  new-run   `Vantrel25 -p Sweep -i 1 -nc` on the fresh installation, to the
            plan's reboot: the run is kept for the boot
  resumed   `vantrel-machine boot`: the kept run resumed, to its end and report
  kept      instead of the boot, `Vantrel25 -p Kept -i 1 -nc`: a start with a
            project of its own that finds the kept run ends it (its report),
            then runs its own project to its reboot; the boot follows
  next      a plain `Vantrel25` after the run has ended, to its shown window
Every call a program makes on a path inside the installation (the machine
root among it, the database and its journal too), the temporary folder, the
Results folder or the meter's shared memory is a traced call: stat (stat,
lstat, fstatat, statx), access, open, read, write, list (a folder opened to
be listed), rename, mkdir, rmdir, unlink, sync (fsync, fdatasync), lock
(flock, fcntl's locks; a release aside), close, truncate, fstat, readdir (a
folder's entries read), readlink, utime, chmod, chown, statfs, chdir and
link. Its path is named by its class: the folder replaced by <INSTALL>,
<MACHINE>, <TMP>, <RESULTS> or <SHM>, and what changes from run to run
(numbers, a temporary file's random letters) by "*".

With --record, each start runs besides under strace -f, the kernel's own
record of it:
every system call on a path or a descriptor inside those folders, in every
process. Each kind of call the record shows is either refused by points
(the shim's call that refuses it has points) or named in
kernel_record.py's NAMED with why it cannot be (a release of a lock, a seek,
a mapping...); the summary prints the table, and a kind neither faulted nor
named fails the sweep (exit status 1). The record slows the traced run
several times over, so the suite's older spreads go without it.

Each point is a start, a program, a path class, a call and its n-th
occurrence (in the start's processes of that program, counted together):
  <call>-EIO        that call refused once with EIO
  <call>-ENOSPC     a write, a folder made or a sync refused once with ENOSPC
  lock-ENOLCK       a lock refused once with ENOLCK (never EIO)
  reads-for-good    every read of the class refused, in that program, for
                    the whole start (one point per start, program and class)
  reads-for-good-from-3
                    the same from its third read on (the file read whole
                    once, then failing), where it is read three times
A program's calls of a kind on a class beyond --database-spread (50 by
default: the database and its journal, a page a call, and a file a tool
writes line by line have hundreds of thousands) are taken that many,
spread evenly; --spread K, where given, rules them too.
The start runs from its copy of the installation with the fault placed in
every process of the program; what follows it runs without (the boot after
the new run, then plain starts while the run state is not "newrun"). A
point holds by fault_sweep.py's judges (what is stored: the database's
rows, the reports, the run state, the machine's registry value by value
and its record files as the fresh installation had them, no restart value
left, a new run afterwards ends whole; strictly: after a passing refusal,
every project of the installation ends with error 0, valid 1 and its
report; after a lasting one, a failed project names the disk truly: no
unexpected reboot, no unknown error code, no script error naming nothing,
no full database unless the refusal was ENOSPC), and besides: the fault was
met; a
start that leaves the run kept for its reboot leaves the restart value
(StartVantrel under the Run key); no process of the installation runs
after its last start (a program of the installation's folder, or of the
build's bin/ started for it); and
nothing the run made is left behind: no file in the temporary folder, no
file or folder in the installation and the Results folder that the run
without a fault did not leave there.

A passing refusal that no program can absorb (UNABSORBABLE below: a
workload's shell that cannot read its own script runs none of its code)
is judged by the lasting rule; the summary lists those points by name with
the reason.

The whole-disk points (--disk; disk_sweep.py): the installation on an ext4
image of its own on a loop device, filled for real (for 8 s, or to the
start's end) or turned read-only by the kernel at a share of each start's
time (--disk-moments, default 0.05,0.15,0.25,0.35,0.45), judged as lasting
refusals. Where no loop device can be mounted, the sweep prints "skipped: no
loop device" and exits with status 77.

The whole sweep (hours):
  fault_sweep.py BUILD --traced --all-programs --record --disk -j 8 --verbose

Options:
  -j N, --jobs N   points run at once, each worker with an X server of its own
  --spread K       K points per start, program, class and fault kind, spread
                   evenly among its occurrences (0, the default: all)
  --starts LIST    comma-separated (default new-run,resumed,kept,next)
  --calls LIST     comma-separated calls (default all seven)
  --programs LIST  only the calls of these programs (their names)
  --all-programs   the calls of every program the run starts; without it, of
                   the installation's: the build's bin/ (the program, the
                   machine tool, the sampler, the meter's and the timing
                   tools, the machine's stand-ins) and the workloads' scripts,
                   not the machine's own tools a script runs (awk, gs, ...)
  --classes LIST   only classes holding one of these texts
  --per-kind K     instead of --spread: K points per start and fault kind,
                   spread evenly over the start's calls of that kind in the
                   order they came (whatever program and class)
  --skip LIST      leave out the points whose name matches one of these
                   regular expressions (separated by ";;")
  --skip-issue     leave out the ISSUE_POINTS (a mend of the program is
                   known to need them: --issue runs them)
  --only LIST      only the points whose name matches one of these regular
                   expressions (separated by ";;"); added to --spread's points
                   when --spread is given, else the only points
  --issue          the points a mend of the program is known to need (the
                   ISSUE_POINTS list below), as --only
  --found          the points the traced sweep found besides (FOUND_POINTS
                   below), as --only
  --suite          the suite's spread (SUITE_POINTS below), as --only
  --strict-suite   the strict spread (STRICT_POINTS below, as --only) and the
                   whole-disk points at the middle of each start
  --database-spread K
                   at most K points per program, class and call kind, spread
                   evenly, when --spread is not given (default 50)
  --record         the kernel's record (strace) of the traced run, and the
                   table of its kinds (--strict-suite takes it)
  --disk           the whole-disk points besides; --disk-only: those alone
  --disk-kinds LIST, --disk-moments LIST
                   their kinds (full-for-8s, full, read-only) and moments
  --list           trace, print the points per start, class and call (with
                   --verbose each point), and stop
  --keep           keep the temporary folder
  --verbose        every point's verdict as it comes

A fault at a call's k-th occurrence (k > 1) that the run never met is "not
reached": a call the program makes as often as it waits (a poll) may come
fewer times than in the traced run; it is listed, not counted as a fault.

Prints per start, per class and per call kind the points tried, held, not
held, not reached, and the seconds they took; then the names of those that
did not hold and were not reached, the wall time and -j. Exit status 0
when no point failed to hold, 1 when one did, 2 for a wrong call or a run
without a fault that does not hold.
"""

import argparse
import fnmatch
import os
import re
import shutil
import signal
import sys
import time

import disk_sweep
import fault_sweep as fs
import kernel_record as kr

CALLS = ["stat", "access", "open", "read", "write", "list", "rename", "mkdir", "rmdir", "unlink", "sync", "lock",
         "close", "truncate", "fstat", "readdir", "readlink", "utime", "chmod", "chown", "statfs", "chdir", "link",
         "xattr"]
# What a traced call is refused with: EIO; a write, a folder made and a
# sync ENOSPC besides (a full disk); a lock ENOLCK (a file system without
# advisory locks), never EIO.
FAULTS = {call: [call + "-EIO"] + ([call + "-ENOSPC"] if call in ("write", "mkdir", "sync") else [])
          for call in CALLS}
FAULTS["lock"] = ["lock-ENOLCK"]
ERRNOS = ("ENOSPC", "ENOLCK", "EAGAIN")
# A program's calls of a kind on one class are points each, up to so many:
# beyond, the whole sweep takes that many spread evenly among them
# (--database-spread). The database and its journal (a page a call; the
# statement sweep, fault_sweep.py without --traced, takes each of the
# program's statements) and a file a tool writes line by line (a
# workload's ledger) have hundreds of thousands.
DATABASE_SPREAD = 50
FOR_GOOD = "reads-for-good"
# The reads refused for good from the third on: the file read whole once
# (a read and the one that finds its end), then failing.
FOR_GOOD_LATER = "reads-for-good-from-3"
# Left out of the trace: nothing (the database and its journal are traced
# in every program that opens them).
SKIPPED = ()
RESTART_VALUE = "startvantrel"
# The exit status of a sweep that cannot run here (ctest's SKIP_RETURN_CODE).
SKIPPED_STATUS = 77
# The starts: fault_sweep.py's three, and a start given a project of its
# own that finds the run kept for its reboot (it ends that run, with its
# report, then runs its own project to its reboot; the boot follows).
STARTS = ["new-run", "resumed", "kept", "next"]
KEPT_PROJECT = "Kept"

# The points the issue named, each as a regular expression on the points'
# names: a refused stat of the registry's machine hive, the record files,
# the secrets and the run's end note; a refused open, write or move of the
# program's own files (the results XML in the temporary folder, the
# decrypted workload files, the logger's run file, the sampler's pid and
# result files); a refused read of the workload files; the end note's reads
# refused for good; the sampler's pid file refused for good.
ISSUE_POINTS = [
    r"^\S+ Vantrel25 stat-EIO 1/\d+ of <MACHINE>/registry/HKEY_LOCAL_MACHINE\.reg$",
    r"^\S+ Vantrel25 stat-EIO 1/\d+ of <MACHINE>/(power/schemes|services/services|tasks/tasks)$",
    r"^\S+ Vantrel25 stat-EIO 1/\d+ of <INSTALL>/Config/(secrets|run_end_not_stored)$",
    r"^resumed Vantrel25 (open|write|rename)-EIO 1/\d+ of <TMP>/vantrel-results-\*(/\*\.xml(\.tmp\.\*)?)?$",
    r"^resumed Vantrel25 write-ENOSPC 1/\d+ of <TMP>/vantrel-results-\*/\*\.xml\.tmp\.\*$",
    r"^new-run Vantrel25 (open|write|rename)-EIO 1/\d+ of <INSTALL>/workloads/(common\.sh|productivity/checksum\.bat)"
    r"\.decrypting-\*$",
    r"^\S+ Vantrel25 (open|write|rename)-EIO 1/\d+ of <INSTALL>/Config/penwick_run\.tmp\.\*$",
    r"^new-run vantrel-power-sampler (open|write|rename)-EIO 1/\d+ of <INSTALL>/PowerMeters/Sessions/\*/(pid|result)"
    r"\.tmp\.\*$",
    r"^new-run Vantrel25 read-EIO 1/\d+ of <INSTALL>/workloads/(common\.sh|productivity/checksum\.bat)(\.enc)?$",
    r"^(resumed|kept) Vantrel25 reads-for-good-from-3 of <INSTALL>/Config/run_end_not_stored$",
    r"^new-run ampwell reads-for-good of <INSTALL>/PowerMeters/Sessions/\*/pid$",
]

# Points the traced sweep found besides: a refused listing of the temporary
# folder, of the report's chart folder or of the meter's session folder
# leaves what it was to remove; a refused look at whether the Results folder
# takes a file costs the run its report; a refused move of a workload file
# as the run puts the protected files back; a refused stat of the power
# schemes amid the kept run's start; a refused stat of the registry's
# machine hive amid the run; a workload script that fails (it cannot read
# its shared part or itself, the meter's result, the logger's run file, its
# own work file) leaves its scenario's work files; a refused look at
# whether the report's name is free costs the run its report; a temporary
# entry's look or open refused once (as it is made, or swept as an ended
# process's) leaves it behind; penwick's run file refused for good from its
# third read lost the script's message with the row penwick could not
# write; a look at compress.bat's input refused once by its shell failed the
# step as "no input data".
FOUND_POINTS = [
    r"^resumed Vantrel25 list-EIO 1/\d+ of <TMP>$",
    r"^resumed Vantrel25 list-EIO 1/\d+ of <TMP>/vantrel-charts-\*$",
    r"^new-run ampwell list-EIO 1/\d+ of <INSTALL>/PowerMeters/Sessions/\*$",
    r"^resumed Vantrel25 access-EIO 1/\d+ of <RESULTS>$",
    r"^new-run Vantrel25 rename-EIO 1/\d+ of <INSTALL>/workloads/productivity/compress\.bat\.enc$",
    r"^new-run dash:documents\.bat reads-for-good of <INSTALL>/workloads/common\.sh$",
    r"^kept Vantrel25 stat-EIO 20/\d+ of <MACHINE>/power/schemes$",
    r"^new-run Vantrel25 stat-EIO 51/\d+ of <MACHINE>/registry/HKEY_LOCAL_MACHINE\.reg$",
    r"^kept Vantrel25 stat-EIO 49/\d+ of <MACHINE>/registry/HKEY_LOCAL_MACHINE\.reg$",
    r"^kept \S+ reads-for-good of <INSTALL>/workloads/productivity/ledger\.bat$",
    r"^new-run ampwell reads-for-good of <INSTALL>/PowerMeters/Sessions/\*/result$",
    r"^(resumed|kept) Vantrel25 stat-EIO 1/\d+ of <RESULTS>/Sweep\.pdf$",
    r"^resumed Vantrel25 (open-EIO 2|stat-EIO [35])/\d+ of <TMP>/vantrel-chart-\*\.png$",
    r"^next Vantrel25 stat-EIO 2/\d+ of <TMP>/vantrel-chart-\*\.png$",
    r"^resumed Vantrel25 stat-EIO 2/\d+ of <TMP>/vantrel-(results|charts)-\*$",
    r"^resumed Vantrel25 stat-EIO 2/\d+ of <RESULTS>/\.vantrel-aside-\*$",
    r"^new-run penwick reads-for-good-from-3 of <INSTALL>/Config/penwick_run$",
    r"^kept dash:compress\.bat stat-EIO 1/1 of <INSTALL>/Work/productivity/data\.txt$",
]

# The suite's spread: at each start, points of every call kind on the
# program's own files and the machine's, in each program of the
# installation the run starts, which hold (the issue's points are
# --issue's).
SUITE_POINTS = [
    r"^new-run Vantrel25 stat-EIO 1/\d+ of <MACHINE>/registry/HKEY_CURRENT_USER\.reg$",
    r"^new-run Vantrel25 open-EIO 1/\d+ of <MACHINE>/power/schemes$",
    r"^new-run Vantrel25 read-EIO 1/\d+ of <MACHINE>/services/services$",
    r"^new-run Vantrel25 write-EIO 1/\d+ of <MACHINE>/registry/HKEY_LOCAL_MACHINE\.reg\.tmp\.\*$",
    r"^new-run Vantrel25 write-ENOSPC 1/\d+ of <MACHINE>/services/services\.tmp\.\*$",
    r"^new-run Vantrel25 rename-EIO 1/\d+ of <MACHINE>/tasks/tasks\.tmp\.\*$",
    r"^new-run Vantrel25 list-EIO 1/\d+ of <INSTALL>/PowerMeters$",
    r"^new-run Vantrel25 reads-for-good of <INSTALL>/Images/english/buttons/run_btn\.png$",
    r"^new-run Vantrel25 read-EIO 1/\d+ of <INSTALL>/workloads/productivity/prepare\.bat$",
    r"^new-run penwick read-EIO 1/\d+ of <INSTALL>/Config/penwick_run$",
    r"^new-run ampwell open-EIO 1/\d+ of <INSTALL>/PowerMeters/Logs/PowerMeterLog_P\*\.log$",
    r"^new-run vantrel-msinfo32 read-EIO 1/\d+ of <MACHINE>/windows/identity$",
    r"^resumed vantrel-machine read-EIO 1/\d+ of <MACHINE>/power/journal$",
    r"^resumed vantrel-machine stat-EIO 1/\d+ of <MACHINE>/registry/HKEY_LOCAL_MACHINE\.reg$",
    r"^resumed Vantrel25 access-EIO 1/\d+ of <INSTALL>/Images/fonts/Zelko\.ttf$",
    r"^resumed Vantrel25 reads-for-good of <INSTALL>/Images/fonts/NotoSans-Bold\.xml$",
    r"^resumed Vantrel25 list-EIO 1/\d+ of <INSTALL>/PowerMeters$",
    r"^resumed Vantrel25 write-EIO 1/\d+ of <MACHINE>/registry/HKEY_LOCAL_MACHINE\.reg\.tmp\.\*$",
    r"^kept Vantrel25 reads-for-good of <MACHINE>/services/services$",
    r"^kept Vantrel25 write-ENOSPC 1/\d+ of <INSTALL>/workloads/productivity/test_archive\.bat\.decrypting-\*$",
    r"^kept Vantrel25 rename-EIO 6/\d+ of <MACHINE>/registry/HKEY_LOCAL_MACHINE\.reg\.tmp\.\*$",
    r"^kept Vantrel25 access-EIO 2/\d+ of <INSTALL>/Images/fonts/NotoSans-Regular\.ttf$",
    r"^next Vantrel25 stat-EIO 1/\d+ of <MACHINE>/registry/HKEY_LOCAL_MACHINE\.reg$",
    r"^next Vantrel25 read-EIO 1/\d+ of <MACHINE>/windows/identity$",
    r"^next Vantrel25 open-EIO 1/\d+ of <INSTALL>/Images/zelko-icon\.png$",
    r"^next Vantrel25 reads-for-good of <MACHINE>/registry/HKEY_CURRENT_USER\.reg$",
]


# The strict spread: a refusal once in each program of the installation
# where one run must absorb it. The timing tool's and the energy tool's
# database: its sync, its journal's removal, a lock refused, a journal
# write (full); the energy tool's session folder made; the Results folder
# made at the boot; the system information tool's temporary file opened and
# written; the results' temporary folder removed; a file written whole whose
# close or whose folder's sync is refused; the chart's close; a workload
# script's own file refused once, and for good; a tool a workload runs (the
# archiver, the line counter, awk) refused a read or an open once; groff's
# PostScript writer refused a write of its temporary file (it says nothing,
# and leaves a broken document) or the file's removal.
STRICT_POINTS = [
    r"^\S+ penwick sync-EIO 1/\d+ of <INSTALL>/Config/Vantrel\*\.db(-journal)?$",
    r"^\S+ penwick unlink-EIO 1/\d+ of <INSTALL>/Config/Vantrel\*\.db-journal$",
    r"^\S+ penwick lock-ENOLCK 1/\d+ of <INSTALL>/Config/Vantrel\*\.db$",
    r"^\S+ penwick write-EIO 1/\d+ of <INSTALL>/Config/Vantrel\*\.db-journal$",
    r"^\S+ ampwell sync-EIO 1/\d+ of <INSTALL>/Config/Vantrel\*\.db(-journal)?$",
    r"^\S+ ampwell unlink-EIO 1/\d+ of <INSTALL>/Config/Vantrel\*\.db-journal$",
    r"^\S+ ampwell write-ENOSPC 1/\d+ of <INSTALL>/Config/Vantrel\*\.db-journal$",
    r"^\S+ ampwell mkdir-EIO 1/\d+ of <INSTALL>/PowerMeters/Sessions/\*$",
    r"^resumed Vantrel25 mkdir-EIO 1/\d+ of <RESULTS>$",
    r"^\S+ vantrel-msinfo32 (open|write)-EIO 1/\d+ of <TMP>/[^/]*$",
    r"^\S+ Vantrel25 rmdir-EIO 1/\d+ of <TMP>/vantrel-results-\*$",
    r"^new-run Vantrel25 close-EIO 1/\d+ of <MACHINE>/registry/HKEY_LOCAL_MACHINE\.reg\.tmp\.\*$",
    r"^new-run Vantrel25 sync-EIO 1/\d+ of <MACHINE>/registry$",
    r"^resumed Vantrel25 close-EIO 1/\d+ of <TMP>/vantrel-chart-\*\.png$",
    r"^new-run \S+ read-EIO 1/\d+ of <INSTALL>/workloads/productivity/(compress|test_archive)\.bat$",
    r"^new-run \S+ reads-for-good of <INSTALL>/workloads/productivity/compress\.bat$",
    r"^new-run \S+ reads-for-good of <INSTALL>/workloads/productivity/test_archive\.bat$",
    r"^new-run gzip read-EIO 1/\d+ of <INSTALL>/Work/productivity/data\.txt(\.gz)?$",
    r"^new-run wc read-EIO 1/\d+ of <INSTALL>/Work/productivity/(sorted|totals)\.csv$",
    r"^new-run mawk open-EIO 1/\d+ of <INSTALL>/Work/productivity/sorted\.csv$",
    r"^new-run grops write-EIO 19035/\d+ of <INSTALL>/Work/productivity/\.tmp/groff\*$",
    r"^new-run grops unlink-EIO 1/\d+ of <INSTALL>/Work/productivity/\.tmp/groff\*$",
]


class TracedCall:
    def __init__(self, index, pid, program, call, path):
        self.index, self.pid, self.program, self.call, self.path = index, pid, program, call, path
        self.klass = None


class StartTrace:
    """One start's trace: the traced calls of every program, and the index
    after which the program stored the plan's last row (None: never; -1:
    before the start)."""

    def __init__(self, path, folder, start, last_row):
        self.calls = []
        self.plan_end = -1 if start == "next" else None
        statement_pid = None
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
        except OSError:
            lines = []
        for index, line in enumerate(lines):
            fields = line.split("\t")
            if len(fields) == 5 and fields[1] == "@sweep":
                call = TracedCall(index, fields[0], fields[2], fields[3], fields[4])
                call.klass = path_class(call.path, folder)
                if call.klass is not None:
                    self.calls.append(call)
                continue
            parts = line.split("\t", 5)
            if len(parts) == 6 and parts[1].isdigit():
                if statement_pid is None:
                    statement_pid = parts[0]
                if parts[0] != statement_pid or self.plan_end is not None:
                    continue
                mark = fs.ROW_MARK.match(parts[5])
                if mark and int(mark.group(1)) == last_row:
                    self.plan_end = index


def folders(folder):
    """The traced folders of an installation in `folder`, as the classes
    name them, most inside first."""
    return [("<MACHINE>", os.path.join(folder, "Benchmark", "Machine")),
            ("<INSTALL>", os.path.join(folder, "Benchmark")),
            ("<TMP>", os.path.join(folder, "Tmp")),
            ("<RESULTS>", os.path.join(folder, "Home", "Desktop", "Results")),
            (SHARED_BLOCK, shared_block(folder))]


# What changes from run to run in a name: a temporary name's six random
# letters and digits (mkstemp's, at the end of a longer name, before its
# extension), a number.
RANDOM = re.compile(r"(?<=(.))[A-Za-z0-9]{6}(?=(\.[A-Za-z]{1,4})?$)")
NUMBER = re.compile(r"\d+")
# Names made from a template whose end is random, however it came out.
TEMPLATES = re.compile(r"(^vantrel-results-|^DEMO|^chart-|^record-|\.decrypting-)[A-Za-z0-9]{6}(?=(\.[A-Za-z]{1,4})?$)")


def is_random(letters, before):
    """Whether six letters and digits after `before` look drawn: after a
    separator unless one case of letters alone (a word); else both cases
    changing often, or a digit before a letter (a name's own number comes
    last)."""
    one_case = letters.isalpha() and (letters.islower() or letters.isupper())
    if before in "-._":
        return not one_case
    changes = sum(1 for a, b in zip(letters, letters[1:]) if a.isalpha() and b.isalpha() and a.islower() != b.islower())
    return changes >= 3 or re.search(r"\d[A-Za-z]", letters) is not None


# A run's id in hexadecimal (a session's folder).
HEX = re.compile(r"(?<![A-Za-z0-9])(?=[0-9a-f]*[a-f])(?=[0-9a-f]*[0-9])[0-9a-f]{8,}(?![A-Za-z0-9])")


def name_class(name):
    name = HEX.sub("*", name)
    name = TEMPLATES.sub(r"\1*", name)
    name = RANDOM.sub(lambda m: "*" if is_random(m.group(0), m.group(1)) else m.group(0), name, count=1)
    return re.sub(r"\*+", "*", NUMBER.sub("*", name))


def path_class(path, folder):
    """The class of a traced path of the installation in `folder`; None when
    it lies outside the traced folders."""
    path = os.path.normpath(path)
    for name, prefix in folders(folder):
        if path == prefix or path.startswith(prefix + "/"):
            return name + "".join("/" + name_class(part) for part in path[len(prefix):].split("/") if part)
    return None


def class_pattern(klass, folder):
    """The glob (fnmatch, "*" crossing folders) of the paths of `klass` in
    the installation in `folder`."""
    for name, prefix in folders(folder):
        if klass.startswith(name):
            rest = klass[len(name):]
            escaped = "".join("[%s]" % c if c in "[]?" else c for c in rest)
            return glob_escape(prefix) + escaped
    raise fs.Failure("not a class: " + klass)


def glob_escape(text):
    return "".join("[%s]" % c if c in "[]?*" else c for c in text)


class TracedPoint:
    """One fault: at `start`, in `program`, on the paths of `klass`, the
    `k`-th of `count` calls `call` of the class (the n-th the glob matches)
    refused with `kind`; reads-for-good: every read."""

    def __init__(self, start, program, klass, call, kind, k, count, n, trace, index):
        self.start, self.program, self.klass, self.call, self.kind = start, program, klass, call, kind
        self.k, self.count, self.n, self.index = k, count, n, index
        self.after_end = trace.plan_end is not None and index > trace.plan_end
        self.passing = kind not in (FOR_GOOD, FOR_GOOD_LATER)
        self.target = klass
        self.unabsorbable = unabsorbable(self)
        # The script a workload's shell could not read, which a failed
        # project's text must name.
        self.script = program.split(":", 1)[1] if self.unabsorbable and ":" in program else None

    def name(self):
        if not self.passing:
            return "%s %s %s of %s" % (self.start, self.program, self.kind, self.klass)
        return "%s %s %s %d/%d of %s" % (self.start, self.program, self.kind, self.k, self.count, self.klass)

    def settings(self, sweep, folder, fired, counter):
        settings = {"LD_PRELOAD": sweep.file_shim, "VANTREL_SWEEP_PROGRAM": self.program,
                    "VANTREL_SWEEP_PATTERN": class_pattern(self.klass, folder), "VANTREL_SWEEP_CALL": self.call,
                    "VANTREL_SWEEP_AT": str(self.n), "VANTREL_SWEEP_COUNTER": counter,
                    "VANTREL_SWEEP_FIRED": fired,
                    "VANTREL_SWEEP_ERRNO": next((e for e in ERRNOS if self.kind.endswith(e)), "EIO")}
        if not self.passing:
            settings["VANTREL_SWEEP_ONWARD"] = "1"
        return settings


def trace_settings(sweep, installation, trace):
    """Every program traced by the file shim (inherited: the program hands
    it on to its children), the program's statements by the database's."""
    settings = fs.shim_settings(sweep, installation, {"VANTREL_TRACE_STATEMENTS": trace})
    settings.update({
        "LD_PRELOAD": sweep.shim + ":" + sweep.file_shim,
        "VANTREL_SWEEP_PRELOAD": sweep.file_shim,
        "VANTREL_SWEEP_TRACE": trace,
        "VANTREL_SWEEP_PREFIXES": "|".join(prefix for _, prefix in folders(installation.folder)),
        "VANTREL_SWEEP_SKIP": "|".join(SKIPPED),
    })
    return settings


# ---------------------------------------------------------------- what is left


def tree(installation):
    """The classes of what lies in the installation, the temporary folder
    and the Results folder (folders end with "/")."""
    found = set()
    for _, prefix in folders(installation.folder)[1:]:
        for top, dirs, names in os.walk(prefix):
            for name in dirs:
                found.add(path_class(os.path.join(top, name), installation.folder) + "/")
            for name in names:
                found.add(path_class(os.path.join(top, name), installation.folder))
    return found


# A file being made: written beside its place, then moved there.
HALF_MADE = re.compile(r"(\.tmp\.\*|\.vantrel-aside-|\.decrypting-|\.building-)")


def left_behind(installation, baseline_tree):
    """What the point's run left that the run without a fault did not: in
    the temporary folder anything; elsewhere what is new (a report in
    Results is the judge's)."""
    now = tree(installation)
    if os.path.exists(shared_block(installation.folder)):
        now.add(SHARED_BLOCK)
    tmp = os.path.join(installation.folder, "Tmp")
    left = sorted(os.path.relpath(os.path.join(top, name), installation.folder)
                  for top, dirs, names in os.walk(tmp) for name in dirs + names)
    # The Results folder's reports and a failed run's error list are the
    # run's for the user (the judge's); a file half made there is not.
    left += sorted(k for k in now - baseline_tree if not k.startswith("<TMP>")
                   and not (k.startswith("<RESULTS>/") and not HALF_MADE.search(k)))
    return left


def said_restart_value_stays(installation):
    """Whether a project's error names the restart value as not put back."""
    rows = installation.sql("SELECT count(*) FROM project WHERE error_message LIKE "
                            "'%%the autostart value %s %%could not be put back%%';" % RESTART_VALUE)
    return bool(rows) and rows[0] not in ("", "0")


# A scenario's work files: made by its prepare step, removed by its verify
# step or by the script that fails.
WORK_FOLDER = "<INSTALL>/Work/"


# The passing refusals no program can absorb, each named with why: the
# run is judged by the rule of a lasting refusal there (its failed project
# names the disk truly), not by a whole run.
UNABSORBABLE = [
    ("a workload's shell cannot read its own code",
     "the shell refused its script or the shared part runs none of its code, so nothing of the script can try "
     "the call again: the step fails as a script the disk would not read",
     lambda point: cannot_read_own_code(point)),
]


def unabsorbable(point):
    """The name of the UNABSORBABLE entry the point is, or None."""
    return next((name for name, _, applies in UNABSORBABLE if applies(point)), None)


def cannot_read_own_code(point):
    """Whether the point keeps a workload's shell from reading the
    workload's own code (its script or the shared part): nothing of that
    script runs, its clean-up neither, and the work files the scenario's
    earlier steps made stay until its next prepare step starts afresh."""
    return point.program.startswith("dash:") and point.klass.startswith("<INSTALL>/workloads/") \
        and point.call in ("open", "read", "stat", "fstat", "access", "chdir")


def installation_processes(sweep, folder):
    """Processes (zombies aside) whose program lies in the installation in
    `folder` (the sampler is copied there), or in the build's bin/ and that
    belong to that installation: its path in their environment, command
    line or working folder."""
    found = []
    bin_folder = os.path.realpath(sweep.bin) + "/"
    own_folder = os.path.realpath(folder) + "/"
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            exe = os.readlink("/proc/%d/exe" % pid)
            with open("/proc/%d/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            continue
        if state == "Z" or not (exe.startswith(bin_folder) or exe.startswith(own_folder)):
            continue
        if exe.startswith(own_folder):
            found.append(fs.describe(pid))
            continue
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                cmdline = f.read()
            cwd = os.readlink("/proc/%d/cwd" % pid)
        except OSError:
            cmdline, cwd = b"", ""
        # The folder whole, never as the start of another point's name
        # (point-1 within point-12).
        named = re.compile(re.escape(folder.encode()) + rb"(?=/|\0|$)")
        if named.search(fs.environ_of(pid)) or named.search(cmdline) or cwd == folder or cwd.startswith(folder + "/"):
            found.append(fs.describe(pid))
    return found


# ---------------------------------------------------------------- the run


def baseline(sweep, starts):
    """The run without a fault, traced; the copies at each start; the tree
    it leaves."""
    fresh = os.path.join(sweep.root, "fresh")
    sweep.make_installation(fresh)
    installation = fs.Installation(sweep, fresh)
    columns = fs.text_columns(installation)
    machine = installation.machine_dump()
    sweep.last_row = fs.last_plan_row(installation)
    rows = installation.sql("SELECT min(id) FROM aggregation WHERE type = 'reboot';")
    sweep.reboot_row = int(rows[0]) if rows and rows[0].isdigit() else None
    if sweep.last_row is None:
        raise fs.Failure("the run plan has no last row before its error plan")
    snapshots = {"new-run": fs.Snapshot(fresh, os.path.join(sweep.root, "at-new-run"), columns)}
    traces, durations = {}, {}
    sweep.bounds = {"new-run": 1800, "resumed": 1800, "kept": 1800, "next": 300, "follow-up": 1800}
    outcome = fs.Outcome()
    sweep.records = kr.Record()
    for start, after in (("new-run", "resumed"), ("resumed", "next"), ("next", None)):
        path = os.path.join(sweep.root, "trace-" + start)
        began = time.monotonic()
        installation.record = record_path(sweep, start)
        fs.run_start(sweep, installation, start, outcome, trace_settings(sweep, installation, path))
        installation.record = None
        add_record(sweep, installation, start)
        durations[start] = time.monotonic() - began
        traces[start] = StartTrace(path, fresh, start, sweep.last_row)
        if after is not None:
            snapshots[after] = fs.Snapshot(fresh, os.path.join(sweep.root, "at-" + after), columns)
        if start == "new-run":
            sweep.restart = fs.autostart(installation)
            if not any(RESTART_VALUE in name.lower() for name in sweep.restart):
                outcome.fail("the new run left no %s under the machine's Run key" % RESTART_VALUE)
            if installation.state() != "resume":
                outcome.fail("the new run did not reach its reboot: run state %r" % installation.state())
    left = ended(sweep, installation, machine, outcome)
    trees = {start: left for start in fs.STARTS}
    fail_on(outcome, installation)
    # The kept run's start, from the copy at the boot.
    kept = snapshots["resumed"].restore(sweep, os.path.join(sweep.root, "fresh-kept"))
    snapshots["kept"] = snapshots["resumed"]
    path = os.path.join(sweep.root, "trace-kept")
    began = time.monotonic()
    kept.record = record_path(sweep, "kept")
    run_traced_start(sweep, kept, "kept", outcome, trace_settings(sweep, kept, path))
    kept.record = None
    add_record(sweep, kept, "kept")
    durations["kept"] = time.monotonic() - began
    traces["kept"] = StartTrace(path, kept.folder, "kept", sweep.last_row)
    if kept.state() != "resume":
        outcome.fail("the kept run's start did not run its own project to its reboot: run state %r" % kept.state())
    fs.run_start(sweep, kept, "resumed", outcome, None, label="boot")
    fs.plain_starts(sweep, kept, outcome)
    trees["kept"] = ended(sweep, kept, machine, outcome)
    fail_on(outcome, kept)
    for start in starts:
        if not traces[start].calls:
            raise fs.Failure("no calls traced at the %s start" % start)
    if traces["resumed"].plan_end is None:
        raise fs.Failure("the resumed start never stored the plan's last row (%d)" % sweep.last_row)
    sweep.bounds = {start: int(60 + 4 * durations[start]) for start in STARTS}
    sweep.bounds["follow-up"] = int(60 + 4 * (durations["new-run"] + durations["resumed"]))
    if not sweep.options.keep:
        shutil.rmtree(fresh, ignore_errors=True)
        shutil.rmtree(kept.folder, ignore_errors=True)
    folders_at = {start: fresh for start in fs.STARTS}
    folders_at["kept"] = kept.folder
    return snapshots, traces, machine, durations, trees, folders_at


def record_path(sweep, start):
    """Where the kernel's record of `start` goes (None: no record)."""
    return None if sweep.options.no_record else os.path.join(sweep.root, "strace-" + start)


def add_record(sweep, installation, start):
    """The calls of the kernel's record of `start` inside the installation's
    folders, the sweep's capture of the output aside."""
    if sweep.options.no_record:
        return
    sweep.records.add(record_path(sweep, start), [installation.folder, shared_block(installation.folder)],
                      own=(installation.output,))


def kinds_table(sweep, everything):
    """Every kind of call the kernel's record shows, each faulted (the shim's
    call and its points) or named with why not; false when one is neither."""
    if sweep.options.no_record:
        fs.log("the kernel's record: not taken (without --record)")
        return True
    per_call = {}
    for point in everything:
        per_call[point.call] = per_call.get(point.call, 0) + 1
    rows = sweep.records.verdicts(per_call)
    fs.log("the kernel's record of the starts (strace -f): every kind of call on the installation's folders")
    fs.log("%-28s %8s  %-40s %s" % ("kind", "calls", "programs", "verdict"))
    for kind, count, programs, verdict, _ in rows:
        fs.log("%-28s %8d  %-40s %s" % (kind, count, ",".join(programs)[:40], verdict))
    fs.log("")
    return all(row[4] for row in rows)


def ended(sweep, installation, machine, outcome):
    """The run without a fault, judged at its end; the tree it leaves."""
    fs.judge(installation, machine, outcome, None)
    leftovers = installation_processes(sweep, installation.folder)
    if leftovers:
        outcome.fail("left running: " + "; ".join(leftovers))
    left = tree(installation)
    tmp_left = [k for k in left if k.startswith("<TMP>/")]
    if tmp_left:
        outcome.fail("the run without a fault left in the temporary folder: " + ", ".join(sorted(tmp_left)))
    if os.path.exists(shared_block(installation.folder)):
        left.add(SHARED_BLOCK)
    fs.remove_shm(installation.folder)
    return left


# The meter's shared memory block of an installation, as the tree names it.
SHARED_BLOCK = "<SHM>"


def shared_block(folder):
    return "/dev/shm" + fs.shm_name(folder)


def fail_on(outcome, installation):
    if outcome.problems:
        raise fs.Failure("the run without a fault does not hold:\n  " + "\n  ".join(outcome.problems) + "\n" +
                         "\n".join(installation.read_output().splitlines()[-30:]))


def run_traced_start(sweep, installation, start, outcome, extra=None, label=None, bound=None):
    """Runs the start `start` as fault_sweep.py does; the kept run's start
    is `Vantrel25 -p Kept`, which ends by itself."""
    if start != "kept":
        return fs.run_start(sweep, installation, start, outcome, extra, label=label, bound=bound)
    label = label or start
    bound = bound or sweep.bounds[start]
    command = installation.start(sweep.new_run_arguments(KEPT_PROJECT), extra)
    code = command.wait(bound)
    left = fs.kill_all_with(installation.folder)
    if code is None:
        outcome.fail("%s: still running after its bound (%d s), killed" % (label, bound))
    elif code < 0:
        outcome.fail("%s: ended by signal %d" % (label, -code))
    if left:
        outcome.fail("%s: left running: %s" % (label, "; ".join(left)))
    return code is not None


def points_of(start, trace, folder, options):
    """The start's points, in groups of one program, class and fault kind."""
    groups = {}
    order = []
    for call in trace.calls:
        if call.call not in options.calls:
            continue
        if options.programs and call.program not in options.programs:
            continue
        if not options.programs and not options.all_programs and not of_installation(call.program, options):
            continue
        if options.classes and not any(text in call.klass for text in options.classes):
            continue
        key = (call.program, call.klass, call.call)
        if key not in groups:
            groups[key] = []
            order.append(key)
        groups[key].append(call)
    by_program = {}
    for c in trace.calls:
        by_program.setdefault((c.program, c.call), []).append(c)
    points = []
    for program, klass, call in order:
        pattern = re.compile(fnmatch.translate(class_pattern(klass, folder)))
        # The shim counts every call of the program that the glob matches.
        matching = {}
        for c in by_program[(program, call)]:
            if pattern.match(c.path):
                matching[c.index] = len(matching) + 1
        mine = [c for c in groups[(program, klass, call)] if c.index in matching]
        if not mine:
            continue
        for kind in FAULTS[call]:
            group = []
            for k, c in enumerate(mine, 1):
                n = matching[c.index]
                group.append(TracedPoint(start, program, klass, call, kind, k, len(mine), n, trace, c.index))
            points.append(group)
        if call == "read":
            points.append([TracedPoint(start, program, klass, call, FOR_GOOD, 0, len(mine), matching[mine[0].index],
                                       trace, mine[0].index)])
        if call == "read" and len(mine) >= 3:
            points.append([TracedPoint(start, program, klass, call, FOR_GOOD_LATER, 3, len(mine),
                                       matching[mine[2].index], trace, mine[2].index)])
    return points


def of_installation(program, options):
    """Whether `program` is one of the installation's: a program of the
    build's bin/, or a script the run runs (its interpreter named with it).
    The other programs a workload runs are the machine's own."""
    return program in options.installation_programs or (":" in program and not program.endswith(":-c"))



def run_point(sweep, snapshots, machine, trees, point):
    """The point run and judged: (point, problems, the output's last lines,
    seconds, reached). A call the run makes as often as it waits (a poll)
    may come fewer times than traced: its k-th (k > 1) not met is a point
    not reached, not a fault of the program's."""
    began = time.monotonic()
    folder = os.path.join(sweep.root, "point-%d" % sweep.next_id())
    outcome = fs.Outcome()
    installation = None
    reached = True
    try:
        installation = snapshots[point.start].restore(sweep, folder)
        fired = os.path.join(folder, "fired")
        counter = os.path.join(folder, "counter")
        with open(counter, "wb") as f:
            f.write(b"\0" * 8)
        label = "%s start" % point.start
        run_traced_start(sweep, installation, point.start, outcome, point.settings(sweep, folder, fired, counter),
                         label=label)
        if not fs.fired_lines(fired) and point.k > 1 and not outcome.problems:
            reached = False
            raise Unreached()
        if not fs.fired_lines(fired):
            outcome.fail("the fault was not met: %s made no %s %d of %s" % (point.program, point.call, point.n,
                                                                           point.klass))
        after_the_start(sweep, installation, machine, trees[point.start], point, outcome, label)
    except fs.Failure as error:
        outcome.fail(str(error))
    except Unreached:
        pass
    finally:
        tail = point_ended(folder, installation, outcome)
    if not sweep.options.keep:
        shutil.rmtree(folder, ignore_errors=True)
    return point, outcome.problems, tail, time.monotonic() - began, reached


def after_the_start(sweep, installation, machine, tree, point, outcome, label):
    """What follows the point's start (the boot, the plain starts, the next
    boot a run's end asks for), and the judges: nothing running, nothing left
    behind, what is stored, a new run afterwards."""
    folder = installation.folder
    fs.check_restart(sweep, installation, outcome, label)
    ended_by_itself = installation.state() == "newrun"
    if point.start in ("new-run", "kept") and installation.state() == "resume":
        fs.run_start(sweep, installation, "resumed", outcome, None, label="boot", bound=sweep.bounds["follow-up"])
        fs.check_restart(sweep, installation, outcome, "boot")
    fs.plain_starts(sweep, installation, outcome)
    if ended_by_itself and isinstance(point, disk_sweep.DiskPoint) and point.kind == "read-only":
        # A start the disk turned read-only under could remove nothing it
        # had made (its window's picture, a hot journal), and with no run
        # stored nothing else starts: the user's next start, once the disk
        # is mended, is the one that must clear them.
        fs.run_start(sweep, installation, "next", outcome, None, label="the user's next start")
    if installation.state() == "newrun" and said_restart_value_stays(installation) and fs.autostart(installation):
        # The run's end said the registry kept the restart value: the
        # machine's next boot starts the program, which finds no run and
        # removes it. That boot is the user's way out, so it is taken.
        fs.run_start(sweep, installation, "next", outcome, None, label="the next boot")
    running = installation_processes(sweep, folder)
    if running:
        outcome.fail("running after the last start: " + "; ".join(running))
    left = left_behind(installation, tree)
    if cannot_read_own_code(point):
        left = [k for k in left if not k.startswith(WORK_FOLDER)]
    if left:
        outcome.fail("left behind: " + ", ".join(left[:10]) + (" and %d more" % (len(left) - 10)
                                                              if len(left) > 10 else ""))
    fs.judge(installation, machine, outcome, point)
    if not outcome.problems:
        fs.new_run_afterwards(sweep, installation, outcome)


def point_ended(folder, installation, outcome):
    """What a point's run left running, ended (a fault); the program's last
    lines when the point did not hold."""
    left = fs.kill_all_with(folder)
    if left:
        outcome.fail("left running at the end: " + "; ".join(left))
    fs.remove_shm(installation.folder if installation is not None else folder)
    if outcome.problems and installation is not None:
        return [line for line in installation.read_output().splitlines() if line.strip()][-25:]
    return []


class Unreached(Exception):
    pass


def report_point(options, result):
    point, problems, tail, seconds, reached = result
    if options.verbose or problems:
        verdict = "DID NOT HOLD" if problems else "held" if reached else "not reached (fewer calls this time)"
        fs.log("%s: %s (%.0f s)%s" % (point.name(), verdict, seconds, "".join("\n    " + p for p in problems) +
                                      "".join("\n    | " + t for t in tail)))


def summary(results, began, options, sweep):
    """Per start, per class and per call kind: the points tried, held, the
    seconds they took and the names of those that did not hold."""
    fs.log("")
    for title, key in (("start", lambda p: p.start), ("class", lambda p: p.klass),
                       ("call kind", lambda p: p.kind)):
        fs.log("%-60s %6s %6s %6s %6s %9s" % ("per " + title, "points", "held", "not", "unmet", "seconds"))
        names = sorted(set(key(r[0]) for r in results))
        for name in names:
            mine = [r for r in results if key(r[0]) == name]
            held = sum(1 for r in mine if not r[1] and r[4])
            failed = sum(1 for r in mine if r[1])
            fs.log("%-60s %6d %6d %6d %6d %9.0f" % (name, len(mine), held, failed, len(mine) - held - failed,
                                                   sum(r[3] for r in mine)))
        fs.log("")
    failed = sorted(r[0].name() for r in results if r[1])
    if failed:
        fs.log("did not hold:")
        for name in failed:
            fs.log("  " + name)
    unmet = sorted(r[0].name() for r in results if not r[1] and not r[4])
    if unmet:
        fs.log("not reached (the run made fewer such calls than the traced one):")
        for name in unmet:
            fs.log("  " + name)
    for name, why, _ in UNABSORBABLE:
        mine = sorted(r[0].name() for r in results if r[0].passing and r[0].unabsorbable == name)
        fs.log("passing refusals no program can absorb, judged as lasting ones: %s (%s): %d points"
               % (name, why, len(mine)))
        for point_name in mine:
            fs.log("  " + point_name)
    held = sum(1 for r in results if not r[1] and r[4])
    failed = sum(1 for r in results if r[1])
    fs.log("points: %d tried, %d held, %d did not, %d not reached; %.0f s on %d jobs (%d cores), %.0f s a point, "
           "build %s" % (len(results), held, failed, len(unmet), time.monotonic() - began, options.j,
                         os.cpu_count() or 0, sum(r[3] for r in results) / len(results) if results else 0,
                         sweep.build))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--traced", action="store_true")
    parser.add_argument("-j", "--jobs", dest="j", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--spread", type=int, default=0)
    parser.add_argument("--starts", default=",".join(STARTS))
    parser.add_argument("--calls", default=",".join(CALLS))
    parser.add_argument("--programs")
    parser.add_argument("--all-programs", action="store_true")
    parser.add_argument("--classes")
    parser.add_argument("--per-kind", type=int, default=0)
    parser.add_argument("--database-spread", type=int, default=DATABASE_SPREAD)
    parser.add_argument("--record", action="store_true")
    parser.add_argument("--disk", action="store_true")
    parser.add_argument("--disk-only", action="store_true")
    parser.add_argument("--disk-kinds", default=",".join(disk_sweep.KINDS))
    parser.add_argument("--disk-moments", default=",".join(str(m) for m in disk_sweep.MOMENTS))
    parser.add_argument("--strict-suite", action="store_true")
    parser.add_argument("--only")
    parser.add_argument("--skip")
    parser.add_argument("--skip-issue", action="store_true")
    parser.add_argument("--issue", action="store_true")
    parser.add_argument("--suite", action="store_true")
    parser.add_argument("--found", action="store_true")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args(argv)
    options.whole_plan = False
    options.calls = options.calls.split(",")
    options.programs = options.programs.split(",") if options.programs else None
    options.classes = options.classes.split(",") if options.classes else None
    starts = options.starts.split(",")
    only = [re.compile(text) for text in options.only.split(";;")] if options.only else []
    skip = [re.compile(text) for text in options.skip.split(";;")] if options.skip else []
    if options.skip_issue:
        skip += [re.compile(text) for text in ISSUE_POINTS]
    # Each point a list names must be among the traced: a name that matches
    # none says the program's calls have moved.
    named_lists = []
    if options.issue:
        named_lists += ISSUE_POINTS
    if options.found:
        named_lists += FOUND_POINTS
    if options.suite:
        named_lists += SUITE_POINTS
    if options.strict_suite:
        # The strict spread: the refusals one run must absorb in every
        # program, and the whole disk at the middle of each start.
        named_lists += STRICT_POINTS
        # Every program's calls are points, so that a kind of call only a
        # tool of the machine makes (gzip setting its file's times) counts
        # as one the sweep faults.
        options.all_programs = True
        options.disk = True
        options.record = True
        options.disk_moments = "0.25"
    options.disk = options.disk or options.disk_only
    options.no_record = not options.record
    only += [re.compile(text) for text in named_lists]
    if any(s not in STARTS for s in starts) or any(c not in CALLS for c in options.calls) or options.j < 1:
        parser.print_usage(sys.stderr)
        return 2
    try:
        sweep = fs.Sweep(options)
    except fs.Failure as error:
        fs.log("fault_sweep: %s" % error)
        return 2
    if options.disk:
        why = disk_sweep.loop_devices_work(sweep.root)
        if why is not None:
            fs.log("%s (%s)" % (disk_sweep.SKIP_TEXT, why))
            sweep.close()
            return SKIPPED_STATUS
    options.installation_programs = set(os.listdir(sweep.bin))

    def on_signal(number, _frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, on_signal)
    began = time.monotonic()
    status = 0
    try:
        snapshots, traces, machine, durations, trees, folders_at = baseline(sweep, starts)
        fs.log("without a fault: %s" % ", ".join("%s %d calls in %.0f s" % (s, len(traces[s].calls), durations[s])
                                                for s in STARTS))
        groups = [g for start in starts for g in points_of(start, traces[start], folders_at[start], options)]
        everything = [p for g in groups for p in g]
        spread = []
        if options.per_kind > 0:
            per_kind = {}
            for point in everything:
                per_kind.setdefault((point.start, point.kind), []).append(point)
            spread = [fs.spread(sorted(g, key=lambda p: p.index), options.per_kind) for g in per_kind.values()]
        elif options.spread > 0 or not only:
            spread = [fs.spread(g, options.spread if options.spread > 0 else options.database_spread)
                      for g in groups]
        # Taken in turn from each group, so that a sweep cut short has tried
        # each alike.
        chosen = [g[i] for i in range(max([len(g) for g in spread] + [0])) for g in spread if i < len(g)]
        if only:
            named = set(id(p) for p in chosen)
            chosen += [p for p in everything if id(p) not in named and any(r.search(p.name()) for r in only)]
        chosen = [p for p in chosen if not any(r.search(p.name()) for r in skip)]
        if options.disk_only:
            chosen = []
        disk_points = []
        if options.disk:
            own = disk_sweep.own_durations(sweep, snapshots, starts, sys.modules[__name__])
            fs.log("each start on its own: %s" % ", ".join("%s %.0f s" % (s, own[s]) for s in starts))
            disk_points = disk_sweep.points(starts, own, options.disk_kinds.split(","),
                                        [float(m) for m in options.disk_moments.split(",")])
        counts = {}
        for point in everything:
            for key in ((point.start, "(all)", "(all)"), ("(all)", point.klass, "(all)"),
                        ("(all)", "(all)", point.kind), (point.start, point.program, point.kind)):
                counts[key] = counts.get(key, 0) + 1
        kinds_hold = kinds_table(sweep, everything)
        if options.list:
            fs.log("%-10s %-70s %-16s %7s" % ("start", "class (or program)", "kind", "points"))
            for (start, what, kind), count in sorted(counts.items()):
                fs.log("%-10s %-70s %-16s %7d" % (start, what, kind, count))
            fs.log("%d traced points; %d chosen to run, and %d whole-disk points" % (len(everything), len(chosen),
                                                                                  len(disk_points)))
            if options.verbose:
                for point in chosen:
                    fs.log("    " + point.name())
            return 0
        fs.log("%d traced points; %d to run and %d whole-disk points on %d jobs"
               % (len(everything), len(chosen), len(disk_points), options.j))
        if only and not options.disk_only and not [p for p in chosen if any(r.search(p.name()) for r in only)]:
            raise fs.Failure("no traced point matches --only/--issue/--suite")
        unmatched = [text for text in named_lists
                     if not any(re.search(text, p.name()) for p in everything if p.start in starts)
                     and text[1:].split(" ")[0] in starts + [r"\S+"]]
        if unmatched:
            # The others still run; the sweep fails at its end.
            fs.log("no traced point is named so (the program's calls have moved; --list --verbose --only . lists "
                   "them): " + ", ".join(unmatched))
        results = []
        try:
            fs.run_in_parallel(options.j, disk_points + chosen, lambda p: (
                disk_sweep.run_point(sweep, snapshots, machine, trees, p, sys.modules[__name__])
                if isinstance(p, disk_sweep.DiskPoint) else run_point(sweep, snapshots, machine, trees, p)),
                lambda result: report_point(options, result), results)
        finally:
            summary(results, began, options, sweep)
        failed = sum(1 for r in results if r[1])
        status = 0 if failed == 0 and len(results) == len(chosen) + len(disk_points) and kinds_hold \
            and not unmatched else 1
        if not kinds_hold:
            fs.log("fault_sweep: a kind of call of the kernel's record is neither faulted nor named (above)")
    except fs.Failure as error:
        fs.log("fault_sweep: %s" % error)
        status = 2
    except KeyboardInterrupt:
        fs.log("fault_sweep: interrupted")
        status = 1
    finally:
        left = sweep.close()
        if left:
            fs.log("fault_sweep: ended what was still running: " + "; ".join(left))
    return status
