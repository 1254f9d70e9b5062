#!/usr/bin/env python3
"""The fault sweep: a whole run of a test installation with one fault placed
at each statement in turn (the database) and at each call on the program's
other files, each outcome judged by the same rules from what is stored.

usage: fault_sweep.py BUILD_FOLDER [-j N] [--spread K] [--starts LIST] [--kinds LIST]
                      [--files LIST] [--at LIST] [--every-statement] [--whole-plan]
                      [--list] [--keep] [--verbose]
       fault_sweep.py BUILD_FOLDER --traced ...   (traced_sweep.py: the points
                      found by tracing every program of the run)

BUILD_FOLDER holds bin/ (Vantrel25, vantrel-machine, vantrel-make-installation),
as build/ (sanitizers) or build-release/ (no tests) do. The preloaded shims
are BUILD_FOLDER/tests/libvantrel_failing_writes_shim.so (the database) and
libvantrel_file_fault_shim.so (the other files); a build without tests has
none, or older than their sources, and the sweep compiles
tests/e2e/failing_writes_shim.c and file_fault_shim.c into its own temporary
folder with cc.

First the run goes once without a fault, traced by both shims into one
trace (the program's statements, VANTREL_TRACE_STATEMENTS, and its reads,
opens and writes of the traced files, VANTREL_FAULT_TRACE, in the order they
came), and the installation is copied aside at each of the three starts:
  new-run   `Vantrel25 -p Sweep -i 1 -nc` on the fresh installation, to the plan's
            reboot (the start of a new run, the plan's rows, the reboot)
  resumed   `vantrel-machine boot`: the resumed start, the end and the report
  next      a plain `Vantrel25` after the run has ended, to its shown window,
            then a stop signal
The traced files: the run's end note beside the database
(Config/run_end_not_stored), the secrets (Config/secrets), each file of the
emulated machine (Machine/: the registry's hives and the machine's other
records; a file written beside one and moved there counts as that file) and
the Results folder (the reports, one "file" for all that lies in it).
Then each point (a start, a statement n of its program or the n-th call of
a kind on a file, a fault kind) starts from that start's copy with the fault
placed:
  read-once           one read of the database file refused (EIO)
  write-once-EIO      one write (or sync) refused with EIO
  write-once-ENOSPC   one write (or sync) refused with ENOSPC
  writes-for-good     every write refused from n on (EIO)
  file-read           the file's n-th read refused once (EIO)
  file-open           the file's n-th open (open, openat, fopen) refused once
  file-write          the file's n-th write refused once
Only one shim places a fault in a start. The run's end note is made blank
with the run and holds a note only when a store of the run's place or end
is refused, so its points are also pairs: every write refused for good from
the store of the plan's reboot row (new run) or its end (resumed) on, then
one read of the note's reading, or its open, refused once at the program's
next start.
What follows the start runs on (the boot, at a new run), then the program is
started plainly while its run state is not "newrun", at most two more starts.
A point holds when: the fault was met (the shim notes the call it refused:
VANTREL_FAIL_FIRED, VANTREL_FAULT_FIRED); every process ended within its
bound and none was left; a start that leaves the run waiting for its reboot
("resume") leaves the machine's Run key what the run without a fault left
there to start it; the run state is "newrun" at the end; the machine (registry,
power schemes, services, tasks, network, screen saver, prefetch) is as the
fresh installation had it (no restart value left); the sqlcipher shell's
integrity check of the database passes; every project is whole (error 0, an
end time, scores, valid 1, one recorded report) or failed with an error
text, never valid 1 beside an error, never valid 1 unless its run log shows
the plan's last row taken; no project has error 2018 (an unexpected reboot)
when the fault came after the plan's last row was stored (the resumed start
after that statement, the next start); a passing fault (all but
writes-for-good), wherever it came, leaves every project of the
installation whole, its report in Results; after a lasting one a failed
project names the disk truly (UNTRUE_NAMES: no unexpected reboot, no
unknown error code, no script error that names nothing, no full database
unless the refusal was ENOSPC);
every report in Results is recorded by one project with an end time and
every recorded report is there; nothing (the output, the run log) advises a
reinstall over a whole database; no sanitizer reports a fault; and a new
run afterwards ends with error 0.

Points covered: every statement of the new run's start (before the plan's
first row), of the reboot onwards, of the resumed start and the end, of the
next start; of the plan's rows, one statement per distinct SQL text. Statements
whose faults would meet the very same call are one point (a fault waits for
the next read, or write, of the database file), and a statement after the
program's last such call is none: with --every-statement each statement is a
point of its own. Every call of each kind on each traced file.

Options:
  -j N               points run at once (default: the cores, at most 6); each
                     worker has an X server (Xvfb) of its own
  --spread K         K points per start, file (or the database) and fault
                     kind, spread evenly inside its points (the middle of K
                     equal parts: the suite's fixed spread); 0 (default) runs all
  --starts LIST      comma-separated starts (default new-run,resumed,next)
  --kinds LIST       comma-separated fault kinds (default all seven)
  --files LIST       comma-separated: "database" and texts of the traced
                     files' names (Config/secrets, registry/, Results...):
                     only their points (default all)
  --at LIST          only these points, to try again what a sweep found; an
                     item is [START:]WHERE[~KIND][+THEN]. WHERE names a
                     statement: n, n=TEXT (statement n must hold TEXT, or the
                     sweep stops, exit 2: the program's statements have
                     moved; --list --keep keeps the traces to find it again),
                     TEXT (the first statement holding TEXT), AFTER>TEXT
                     (the first statement holding TEXT after the first one
                     holding AFTER, found wherever it moved); or a file's
                     call (FILE a text of its name): FILE@CALL (CALL read, open or write),
                     FILE@CALL#k (its k-th), AFTER>FILE@CALL[#k] (its k-th
                     after the first statement holding AFTER). ~KIND is the
                     database fault's kind (without it: each of --kinds);
                     +FILE@CALL#k is refused once at the program's next
                     start. Texts hold no commas
  --every-statement  one point per statement, not per distinct call reached
  --whole-plan       the shipped plan (every scenario, with the conditioning
                     pass) instead of the quick plan: the first scenario alone
                     (the others disabled and out of the overall score), no
                     conditioning pass (-nc)
  --list             run without a fault, print the points per start, file
                     and fault kind (with --verbose each point), and stop
  --keep             keep the temporary folder (its path is printed)
  --verbose          print every point's verdict as it comes

Prints per start, file (or the database) and fault kind the points tried,
held, and the time they took, then the wall time and -j; every point that
did not hold with its reasons and the program's last output lines. Exit
status 0 when every point held, 1 when one did not, 2 for a wrong call or
when the run without a fault fails. The sweep leaves nothing outside its
temporary folder and ends every process it started.
"""

import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

KINDS = {
    "read-once": {"VANTREL_FAIL_READS": "only", "VANTREL_FAIL_ONCE": "1"},
    "write-once-EIO": {"VANTREL_FAIL_ONCE": "1"},
    "write-once-ENOSPC": {"VANTREL_FAIL_ONCE": "1", "VANTREL_FAIL_ERRNO": "ENOSPC"},
    "writes-for-good": {},
}
# The faults placed on the program's other files (the file fault shim): the
# n-th call of that kind on the file refused once, with EIO.
FILE_KINDS = {"file-read": "read", "file-open": "open", "file-write": "write"}
# A fault that the disk makes once: after it, every call works again.
PASSING = ("read-once", "write-once-EIO", "write-once-ENOSPC") + tuple(FILE_KINDS)
STARTS = ["new-run", "resumed", "next"]
PROGRAM = "Vantrel25"
PROJECT = "Sweep"
UNEXPECTED_REBOOT = 2018
# The files beside the database whose calls are traced and refused, as
# texts their paths hold: the run's end note, the secrets, the emulated
# machine's files, the reports' folder (one "file" for all that lies in it).
NOTE = "/Benchmark/Config/run_end_not_stored"
SECRETS = "/Benchmark/Config/secrets"
MACHINE = "/Benchmark/Machine/"
RESULTS = "/Desktop/Results/"
TRACED_FILES = (NOTE, SECRETS, MACHINE, RESULTS)
# A file written whole beside its place, then moved there.
TEMPORARY = re.compile(r"\.tmp\.\d+$")
# What a sanitized program says of a fault of its own.
SANITIZER_REPORT = re.compile(r"ERROR: \w+Sanitizer|runtime error: ")

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Failure(Exception):
    pass


def log(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


# ---------------------------------------------------------------- processes


def environ_of(pid):
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return f.read()
    except OSError:
        return b""


def live_pids_with(marker):
    """Processes (zombies aside) whose environment holds a variable whose
    value is `marker` or a path inside it."""
    found = []
    needles = [("=" + marker + "\0").encode(), ("=" + marker + "/").encode()]
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        if pid == os.getpid():
            continue
        try:
            with open("/proc/%d/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            continue
        if state == "Z":
            continue
        environment = environ_of(pid) + b"\0"
        if any(needle in environment for needle in needles):
            found.append(pid)
    return found


def describe(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return "%d %s" % (pid, f.read().replace(b"\0", b" ").decode(errors="replace").strip())
    except OSError:
        return str(pid)


def kill_all_with(marker):
    """Kills what names `marker`, again until nothing does; gives what was found."""
    left = []
    for _ in range(50):
        pids = live_pids_with(marker)
        if not pids:
            break
        for pid in pids:
            if len(left) < 20:
                left.append(describe(pid))
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        time.sleep(0.1)
    return left


def load_factor():
    """How far the machine's load stretches a bound (at least 1)."""
    try:
        load = os.getloadavg()[0]
    except OSError:
        return 1.0
    return max(1.0, load / (os.cpu_count() or 1))


class Command:
    """One started program: its own session, its output appended to files."""

    def __init__(self, args, env, out_path):
        self.args = args
        with open(out_path, "ab") as out:
            out.write(("\n$ %s\n" % " ".join(args)).encode())
            out.flush()
            self.process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                            start_new_session=True)

    def wait(self, seconds):
        """The exit status, or None when the bound passed (the program is then killed)."""
        deadline = time.monotonic() + seconds * load_factor()
        while True:
            code = self.process.poll()
            if code is not None:
                return code
            if time.monotonic() >= deadline:
                self.kill()
                return None
            time.sleep(0.1)

    def kill(self):
        try:
            # The session's leader: the program, or strace where it runs it.
            os.killpg(getattr(self.process, "tracer", self.process).pid, signal.SIGKILL)
        except OSError:
            pass
        self.process.wait()


# strace, following every process, naming each descriptor's file and each
# process's program: every call on a path or a descriptor.
# Only those calls stop the traced programs (seccomp), not the waits and
# the messages of their sockets.
STRACE = ["strace", "-f", "--seccomp-bpf", "-qq", "-y", "-Y", "-s", "0", "-e",
          "trace=%file,read,pread64,readv,preadv,preadv2,write,pwrite64,writev,pwritev,pwritev2,close,fstat,lseek,"
          "fsync,fdatasync,syncfs,sync_file_range,flock,fcntl,ftruncate,fallocate,getdents64,fchmod,fchown,fstatfs,"
          "fchdir,mmap,dup,dup2,dup3,ioctl,fadvise64,readahead,copy_file_range,sendfile,splice,fgetxattr,fsetxattr,"
          "flistxattr,fremovexattr"]


# How much slower a start runs under strace, at most.
RECORD_SLOWDOWN = 20


class TracedProcess:
    """The program strace runs, as Popen gives a process: its pid is the
    program's (a window's, a signal's), its end is strace's (which ends as
    the program did)."""

    def __init__(self, tracer):
        self.tracer = tracer
        self._pid = None

    @property
    def pid(self):
        if self._pid is None:
            try:
                with open("/proc/%d/task/%d/children" % (self.tracer.pid, self.tracer.pid)) as f:
                    children = f.read().split()
                self._pid = int(children[0]) if children else None
            except OSError:
                pass
        return self._pid if self._pid is not None else self.tracer.pid

    def poll(self):
        return self.tracer.poll()

    def wait(self, timeout=None):
        return self.tracer.wait(timeout)

    def send_signal(self, number):
        os.kill(self.pid, number)


# ---------------------------------------------------------------- displays


class Display:
    """An X server of its own, as the tests' own_display.sh starts one."""

    def __init__(self, folder):
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(folder, "xvfb.log"), "wb")
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=self.log, stderr=self.log, start_new_session=True)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.close()
            raise Failure("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def close(self):
        for _ in range(200):
            if self.server.poll() is not None:
                break
            self.server.terminate()
            time.sleep(0.05)
        if self.server.poll() is None:
            self.server.kill()
        self.server.wait()
        self.log.close()


# ---------------------------------------------------------------- the installation


class Sweep:
    def __init__(self, options):
        self.options = options
        self.build = os.path.abspath(options.build)
        self.bin = os.path.join(self.build, "bin")
        for name in (PROGRAM, "vantrel-machine", "vantrel-make-installation"):
            if not os.access(os.path.join(self.bin, name), os.X_OK):
                raise Failure("%s has no %s" % (self.bin, name))
        self.root = tempfile.mkdtemp(prefix="vantrel-sweep-")
        self.shim = self.find_shim("failing_writes_shim")
        self.file_shim = self.find_shim("file_fault_shim")
        self.sanitized = self.is_sanitized()
        self.local = threading.local()
        self.displays = []
        self.displays_lock = threading.Lock()
        self.counter = 0
        self.counter_lock = threading.Lock()
        self.bounds = {}
        self.last_row = None
        self.restart = []
        self.reboot_row = None

    def find_shim(self, name):
        """The shim built beside the program, or one built here from its source."""
        built = os.path.join(self.build, "tests", "libvantrel_%s.so" % name)
        if os.path.exists(built) and os.path.getmtime(built) >= os.path.getmtime(shim_source(name)):
            return built
        own = os.path.join(self.root, "libvantrel_%s.so" % name)
        made = subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-shared", "-fPIC", "-o", own, shim_source(name), "-ldl"],
                              capture_output=True, text=True)
        if made.returncode != 0:
            raise Failure("cannot build the shim %s: %s" % (name, made.stderr))
        return own

    def is_sanitized(self):
        with open(os.path.join(self.bin, PROGRAM), "rb") as f:
            return b"__asan_init" in f.read()

    def close(self):
        left = kill_all_with(self.root)
        for display in self.displays:
            display.close()
        if self.options.keep:
            log("kept: " + self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        return left

    def display(self):
        if getattr(self.local, "display", None) is None:
            folder = tempfile.mkdtemp(prefix="display-", dir=self.root)
            self.local.display = Display(folder)
            with self.displays_lock:
                self.displays.append(self.local.display)
        return self.local.display.name

    def next_id(self):
        with self.counter_lock:
            self.counter += 1
            return self.counter

    # The environment of a program of the installation in `folder`.
    def environment(self, folder, extra=None):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("VANTREL_") and k not in ("LD_PRELOAD", "BENCHMARK_DIR", "DISPLAY")}
        benchmark = os.path.join(folder, "Benchmark")
        env.update({
            "BENCHMARK_DIR": benchmark,
            "VANTREL_MACHINE": os.path.join(benchmark, "Machine"),
            "APPDATA": os.path.join(folder, "AppData"),
            "HOME": os.path.join(folder, "Home"),
            "TMPDIR": os.path.join(folder, "Tmp"),
            "XDG_DESKTOP_DIR": os.path.join(folder, "Home", "Desktop"),
            # The real work must fit in the scaled waits and time-outs, even
            # on a loaded machine.
            "VANTREL_TIME_SCALE": "10",
            "BENCHMARK_TIMEOUT_MULT": "10",
            "VANTREL_PROGRAM_DIR": self.bin,
            "VANTREL_AMPWELL_SHM": shm_name(folder),
            "DISPLAY": self.display(),
        })
        if self.sanitized:
            # A killed program leaks by design; the shim is loaded before
            # the sanitizers' runtime.
            env["ASAN_OPTIONS"] = "detect_leaks=0:verify_asan_link_order=0"
        env.update(extra or {})
        return env

    def make_installation(self, folder):
        os.makedirs(folder)
        made = subprocess.run([os.path.join(self.bin, "vantrel-make-installation"), os.path.join(REPO, "install"),
                               os.path.join(folder, "Benchmark")], capture_output=True, text=True,
                              env=self.environment(folder))
        if made.returncode != 0:
            raise Failure("cannot make the installation: " + made.stdout + made.stderr)
        for sub in ("AppData", "Home/Desktop", "Tmp"):
            os.makedirs(os.path.join(folder, sub), exist_ok=True)
        if not self.options.whole_plan:
            # The quick plan: the first scenario alone makes the overall
            # score, and the run goes without the conditioning pass.
            Installation(self, folder).sql("UPDATE scenario SET enabled = 0, use_overall = 0 "
                                           "WHERE scenario_id <> (SELECT min(scenario_id) FROM scenario);")

    def new_run_arguments(self, project):
        arguments = [os.path.join(self.bin, PROGRAM), "-p", project, "-i", "1"]
        return arguments if self.options.whole_plan else arguments + ["-nc"]


def shim_source(name):
    return os.path.join(REPO, "tests", "e2e", name + ".c")


def shm_name(folder):
    return "/vantrel-sweep-" + hashlib.sha1(folder.encode()).hexdigest()[:16]


def remove_shm(folder):
    try:
        os.unlink("/dev/shm" + shm_name(folder))
    except OSError:
        pass


class Installation:
    """One copy of the installation, in `folder`, and what it is asked."""

    def __init__(self, sweep, folder):
        self.sweep = sweep
        self.folder = folder
        self.benchmark = os.path.join(folder, "Benchmark")
        self.database = os.path.join(self.benchmark, "Config", "Vantrel25.db")
        self.machine = os.path.join(self.benchmark, "Machine")
        self.results = os.path.join(folder, "Home", "Desktop", "Results")
        self.output = os.path.join(folder, "output.txt")
        self._key = None
        # Where strace records the next start's system calls (None: no record).
        self.record = None

    def key(self):
        if self._key is None:
            with open(os.path.join(self.benchmark, "Config", "secrets")) as f:
                for line in f:
                    name, _, value = line.strip().partition("=")
                    if name.strip() == "database_key":
                        self._key = value.strip()
        return self._key

    def sql(self, text):
        done = subprocess.run(["sqlcipher", "-batch", "-bail", self.database],
                              input="PRAGMA key=\"x'%s'\";\n%s\n" % (self.key(), text),
                              capture_output=True, text=True)
        lines = [line for line in done.stdout.splitlines() if line != "ok"]
        if done.returncode != 0:
            raise Failure("sqlcipher: " + done.stderr.strip())
        return lines

    def state(self):
        lines = self.sql("SELECT value FROM state WHERE key = 'status';")
        return lines[0] if lines else ""

    def integrity_ok(self):
        """Whether the sqlcipher shell's integrity check passes: nothing but
        "ok" (the key's answer, where the shell gives one, and the check's)."""
        done = subprocess.run(["sqlcipher", "-batch", self.database],
                              input="PRAGMA key=\"x'%s'\";\nPRAGMA integrity_check;\n" % self.key(),
                              capture_output=True, text=True)
        words = done.stdout.split()
        return done.returncode == 0 and words != [] and all(word == "ok" for word in words)

    def start(self, args, extra=None):
        env = self.sweep.environment(self.folder, extra)
        if self.record is None:
            return Command(args, env, self.output)
        # Under the kernel's record: strace runs the program with the
        # preload, itself without it.
        preload = ["-E", "LD_PRELOAD=" + env.pop("LD_PRELOAD")] if "LD_PRELOAD" in env else []
        # strace slows the programs several times over: the scenarios' time
        # limits are stretched as far.
        env["BENCHMARK_TIMEOUT_MULT"] = str(RECORD_SLOWDOWN * int(env.get("BENCHMARK_TIMEOUT_MULT", "1")))
        command = Command(STRACE + ["-o", self.record] + preload + ["--"] + args, env, self.output)
        command.process = TracedProcess(command.process)
        return command

    def read_output(self):
        try:
            with open(self.output, "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def machine_dump(self):
        """The emulated machine, as the whole-run tests dump it, without the
        values of the product's own "Component" key (the run's data for its
        workload scripts, which stay)."""
        names = self.sql("SELECT value FROM benchmark WHERE key IN ('company', 'benchmark_name_ns') "
                         "ORDER BY key = 'company' DESC;")
        product = ("software\\\\%s\\\\%s\\\\component" % tuple(names)).lower() + " | V\t" if len(names) == 2 else None
        files = ["registry/HKEY_LOCAL_MACHINE.reg", "registry/HKEY_CURRENT_USER.reg", "registry/HKEY_CLASSES_ROOT.reg",
                 "registry/HKEY_USERS.reg", "registry/HKEY_CURRENT_CONFIG.reg", "power/schemes", "services/services",
                 "tasks/tasks", "network/interfaces", "display/screensaver"]
        dump = []
        for name in files:
            try:
                with open(os.path.join(self.machine, name), encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                continue
            lines, key = [], ""
            for line in text.split("\n")[:-1] if text.endswith("\n") else text.split("\n"):
                if name.startswith("registry/"):
                    if line.startswith("K\t"):
                        key = line[2:].lower()
                    line = key + " | " + line
                    if product is not None and line.startswith(product):
                        continue
                lines.append(line)
            dump.append("== " + name)
            dump.extend(sorted(lines))
        prefetch = os.path.join(self.machine, "Windows", "Prefetch")
        dump.append("== Windows/Prefetch")
        entries = []
        for top, _, names in os.walk(prefetch):
            for name in names:
                path = os.path.join(top, name)
                with open(path, "rb") as f:
                    entries.append(os.path.relpath(path, prefetch) + " " + hashlib.sha256(f.read()).hexdigest())
        dump.extend(sorted(entries))
        return dump


def copy_installation(source, origin, folder):
    """A copy of the installation in `source`, made in `origin`, as it would
    stand in `folder`: the paths the files hold name the new folder (the
    database's: rewrite_database_paths)."""
    shutil.copytree(source, folder, symlinks=True)
    old, new = origin.encode(), folder.encode()
    database = os.path.join(folder, "Benchmark", "Config", "Vantrel25.db")
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            if path.startswith(database) or os.path.islink(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            if old in data:
                with open(path, "wb") as f:
                    f.write(data.replace(old, new))
    return folder


def rewrite_database_paths(installation, old, new, columns):
    if not columns:
        return
    quoted_old, quoted_new = old.replace("'", "''"), new.replace("'", "''")
    statements = ["UPDATE \"%s\" SET \"%s\" = replace(\"%s\", '%s', '%s') WHERE instr(\"%s\", '%s') > 0;"
                  % (table, column, column, quoted_old, quoted_new, column, quoted_old) for table, column in columns]
    installation.sql("BEGIN;\n" + "\n".join(statements) + "\nCOMMIT;")


def text_columns(installation):
    columns = []
    tables = installation.sql("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';")
    for table in tables:
        for line in installation.sql("PRAGMA table_info('%s');" % table):
            fields = line.split("|")
            if len(fields) >= 3 and fields[2].upper() in ("TEXT", ""):
                columns.append((table, fields[1]))
    return columns


# ---------------------------------------------------------------- the run's steps


class Snapshot:
    """The installation copied aside as it stood at a start; its paths name
    the folder it was made in, `origin`."""

    def __init__(self, origin, folder, columns):
        self.origin, self.folder, self.columns = origin, folder, columns
        shutil.copytree(origin, folder, symlinks=True)

    def restore(self, sweep, folder):
        copy_installation(self.folder, self.origin, folder)
        installation = Installation(sweep, folder)
        rewrite_database_paths(installation, self.origin, folder, self.columns)
        return installation


def shim_settings(sweep, installation, extra):
    """The database's shim, acting in the program alone."""
    settings = {"LD_PRELOAD": sweep.shim, "VANTREL_FAIL_PROGRAM": PROGRAM,
                "VANTREL_FAIL_DATABASE": installation.database}
    settings.update(extra)
    return settings


def file_shim_settings(sweep, text, call, n, fired):
    """The file fault shim, acting in the program alone: its n-th `call` on
    a file whose path holds `text` refused once with EIO."""
    return {"LD_PRELOAD": sweep.file_shim, "VANTREL_FAULT_PROGRAM": PROGRAM, "VANTREL_FAULT_PATH": text,
            "VANTREL_FAULT_CALL": call, "VANTREL_FAULT_AT": str(n), "VANTREL_FAULT_ERRNO": "EIO",
            "VANTREL_FAULT_FIRED": fired}


def trace_settings(sweep, installation, trace):
    """Both shims, counting into one trace: the statements, and the calls on
    the traced files in the order they came between them."""
    settings = shim_settings(sweep, installation, {"VANTREL_TRACE_STATEMENTS": trace})
    settings.update({"LD_PRELOAD": sweep.shim + ":" + sweep.file_shim, "VANTREL_FAULT_PROGRAM": PROGRAM,
                     "VANTREL_FAULT_TRACE": trace, "VANTREL_FAULT_PATH": "|".join(TRACED_FILES)})
    return settings


def visible_window(display, pid):
    done = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                          env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return done.returncode == 0 and done.stdout.strip() != ""


class Outcome:
    def __init__(self):
        self.problems = []

    def fail(self, text):
        self.problems.append(text)


def run_start(sweep, installation, start, outcome, extra=None, label=None, bound=None):
    """Runs the start `start` (as it is after the copy of its snapshot) with
    the shim's `extra` settings; false when it broke its bound."""
    label = label or start
    bound = bound or sweep.bounds[start]
    stopped = False
    if start == "new-run":
        command = installation.start(sweep.new_run_arguments(PROJECT), extra)
    elif start == "resumed":
        # One boot: a reboot the start asks for again ends it, and the plain
        # starts that follow take the machine's next boots.
        command = installation.start([os.path.join(sweep.bin, "vantrel-machine"), "boot", "--max-boots", "1"], extra)
    else:
        command = installation.start([os.path.join(sweep.bin, PROGRAM)], extra)
        # The program shows its window and waits for the user: once it is on
        # the screen (and a moment longer, for what follows its showing), the
        # user closes the program with a stop signal.
        display = sweep.environment(installation.folder)["DISPLAY"]
        deadline = time.monotonic() + bound * load_factor()
        shown_at = None
        while command.process.poll() is None and time.monotonic() < deadline:
            if shown_at is None and visible_window(display, command.process.pid):
                shown_at = time.monotonic()
            if shown_at is not None and time.monotonic() - shown_at > 2:
                command.process.send_signal(signal.SIGTERM)
                stopped = True
                break
            time.sleep(0.2)
    code = command.wait(bound)
    left = kill_all_with(installation.folder)
    if code is None:
        outcome.fail("%s: still running after its bound (%d s), killed" % (label, bound))
    elif code < 0 and not (start == "next" and stopped and code == -signal.SIGTERM):
        # The stop signal sent may end a start whose handlers are not in
        # place yet (a box of its start-up): nothing of a run is lost.
        outcome.fail("%s: ended by signal %d" % (label, -code))
    if left:
        outcome.fail("%s: left running: %s" % (label, "; ".join(left)))
    return code is not None


def plain_starts(sweep, installation, outcome, first=None):
    """Plain starts while the run state is not "newrun", at most two; the
    first with the shim's settings `first`."""
    for attempt in (1, 2):
        if installation.state() == "newrun":
            return
        command = installation.start([os.path.join(sweep.bin, PROGRAM)], first if attempt == 1 else None)
        code = command.wait(sweep.bounds["follow-up"])
        left = kill_all_with(installation.folder)
        if code is None:
            outcome.fail("plain start %d: still running after its bound (%d s), killed"
                         % (attempt, sweep.bounds["follow-up"]))
        elif code < 0:
            outcome.fail("plain start %d: ended by signal %d" % (attempt, -code))
        if left:
            outcome.fail("plain start %d: left running: %s" % (attempt, "; ".join(left)))
    state = installation.state()
    if state != "newrun":
        outcome.fail("run state %r after two plain starts" % state)


def check_sanitizers(text, outcome):
    reports = [line for line in text.splitlines() if SANITIZER_REPORT.search(line)]
    if reports:
        outcome.fail("a sanitizer report: " + reports[0].strip())


def last_plan_row(installation):
    """The run plan's last row: the one before the error plan begins."""
    rows = installation.sql("SELECT max(id) FROM aggregation WHERE id < "
                            "(SELECT min(id) FROM aggregation WHERE type = 'error_begin');")
    return int(rows[0]) if rows and rows[0].isdigit() else None


def judge(installation, machine_before, outcome, point):
    """What the installation holds after the point's starts, judged."""
    machine = installation.machine_dump()
    if machine != machine_before:
        before, after = set(machine_before), set(machine)
        lines = ["- " + line for line in machine_before if line not in after][:8]
        lines += ["+ " + line for line in machine if line not in before][:8]
        outcome.fail("the machine is not as found:\n      " + "\n      ".join(lines))
    whole = installation.integrity_ok()
    if not whole:
        outcome.fail("the database fails its integrity check")
    last_row = installation.sweep.last_row
    projects = installation.sql(
        "SELECT p.id, p.name, p.error_number, ifnull(p.end_time, ''), p.valid, "
        "replace(replace(ifnull(p.error_message, ''), char(10), ' '), '|', '/'), "
        "(SELECT count(*) FROM scores s WHERE s.project_id = p.id), "
        "(SELECT count(*) FROM settings t WHERE t.project_id = p.id AND t.name = 'report_path'), "
        "ifnull((SELECT t.value FROM settings t WHERE t.project_id = p.id AND t.name = 'report_path'), ''), "
        "(%s) FROM project p ORDER BY p.id;" % plan_end_logged(installation, last_row))
    recorded = {}
    for line in projects:
        fields = line.split("|")
        if len(fields) != 10:
            outcome.fail("project row not understood: " + line)
            continue
        pid, name, error, end, valid, message, scores, reports, report, reached = fields
        what = "project %s (%s)" % (pid, name)
        error, valid, scores, reports, reached = int(error), int(valid), int(scores), int(reports), int(reached)
        if reports > 1:
            outcome.fail("%s: %d reports recorded" % (what, reports))
        if report:
            recorded[report] = (what, end)
            if not os.path.exists(report):
                outcome.fail("%s: its recorded report %s is not there" % (what, report))
            if not end:
                outcome.fail("%s: a report without an end time" % what)
        if valid == 1 and not reached and not (point is not None and point.after_end):
            outcome.fail("%s: valid 1, but its plan never reached its last row (%s)" % (what, last_row))
        if error == 0:
            missing = [text for text, present in (("an end time", end), ("scores", scores > 0),
                                                 ("valid 1", valid == 1), ("a recorded report", report)) if not present]
            if missing:
                outcome.fail("%s: error 0 without %s" % (what, ", ".join(missing)))
        else:
            if not message.strip():
                outcome.fail("%s: error %d without a text" % (what, error))
            if valid == 1:
                outcome.fail("%s: valid 1 beside error %d" % (what, error))
            if error == UNEXPECTED_REBOOT and point is not None and point.after_end:
                outcome.fail("%s: %d (%s), though the fault came after the plan's last row" % (what, error, message))
        if point is not None and absorbed(point):
            # The disk refused once (or as often as the tries take): no
            # project of the installation may be lost to it, wherever it
            # came.
            lost = [text for text, present in (("error 0", error == 0), ("valid 1", valid == 1), ("an end time", end),
                                               ("a recorded report", report),
                                               ("its report in Results", report and os.path.exists(report)))
                    if not present]
            if lost:
                outcome.fail("%s: a passing refusal left it without %s (error %d: %s)"
                             % (what, ", ".join(lost), error, message[:200]))
        elif point is not None and error != 0:
            for untrue in untrue_names(point, error, message):
                outcome.fail("%s: a lasting refusal is named untruly, %s (error %d: %s)"
                             % (what, untrue, error, message[:200]))
    if os.path.isdir(installation.results):
        for name in sorted(os.listdir(installation.results)):
            path = os.path.join(installation.results, name)
            if name.lower().endswith(".pdf") and path not in recorded:
                outcome.fail("report %s is recorded by no project" % name)
    state = installation.state()
    if state != "newrun":
        outcome.fail("run state %r" % state)
    text = installation.read_output()
    check_sanitizers(text, outcome)
    if whole:
        said = [line for line in text.splitlines() if "reinstall" in line.lower()]
        said += installation.sql("SELECT replace(message, char(10), ' ') FROM log WHERE message LIKE '%reinstall%';")
        if said:
            outcome.fail("advises a reinstall over a whole database: " + said[0].strip())


def absorbed(point):
    """Whether the point's refusal is one the run must absorb: a passing
    one that the sweep does not name as beyond the program's reach."""
    return point.passing and not getattr(point, "unabsorbable", None)


# What a failed project may not say of a disk that refused: an unexpected
# reboot where nothing rebooted, an error code the table does not know, a
# script error that names nothing, a full disk that was not full.
UNTRUE_NAMES = [
    (lambda error, text, enospc: error == UNEXPECTED_REBOOT, "an unexpected reboot (%d), though nothing rebooted"
     % UNEXPECTED_REBOOT),
    (lambda error, text, enospc: "unknown error code" in text, "\"unknown error code\""),
    (lambda error, text, enospc: "unknown script error" in text and re.search(r"the script .+ \(\S+\)", text) is None,
     "\"Unknown Script Error\", which names no script"),
    (lambda error, text, enospc: not enospc and re.search(r"database (or disk )?is full", text) is not None,
     "a full database, though the disk was not full (the refusal was not ENOSPC)"),
]


def untrue_names(point, error, message):
    """What the failed project's `error` and `message` say untruly of the
    point's refusal."""
    enospc = "ENOSPC" in point.kind or getattr(point, "disk_full", False)
    said = [said for test, said in UNTRUE_NAMES if test(error, message.lower(), enospc)]
    # A script the disk would not let run is named by its text.
    script = getattr(point, "script", None)
    if script and script.lower() not in message.lower():
        said.append("a text that does not name the script %s" % script)
    return said


def new_run_afterwards(sweep, installation, outcome):
    """A new run goes through to its end with error 0."""
    before = len(installation.sql("SELECT id FROM project;"))
    command = installation.start(sweep.new_run_arguments("After"))
    code = command.wait(sweep.bounds["new-run"])
    left = kill_all_with(installation.folder)
    if code != 0:
        outcome.fail("the new run afterwards: its start ended with %s" % ("its bound" if code is None else code))
        return
    boot = installation.start([os.path.join(sweep.bin, "vantrel-machine"), "boot", "--max-boots", "3"])
    code = boot.wait(sweep.bounds["resumed"] * 2)
    left += kill_all_with(installation.folder)
    if left:
        outcome.fail("the new run afterwards left running: " + "; ".join(left))
    rows = installation.sql("SELECT error_number, end_time IS NOT NULL, valid FROM project WHERE name = 'After';")
    if len(installation.sql("SELECT id FROM project;")) != before + 1 or rows != ["0|1|1"]:
        outcome.fail("the new run afterwards did not end whole: %s (boot %s)" % (rows, code))
    elif installation.state() != "newrun":
        outcome.fail("the new run afterwards left the run state %r" % installation.state())
    if not outcome.problems:
        check_sanitizers(installation.read_output(), outcome)


# ---------------------------------------------------------------- the trace


class Statement:
    def __init__(self, n, sql, bound, reads, writes):
        self.n, self.sql, self.bound, self.reads, self.writes = n, sql, bound, reads, writes
        self.index = 0  # its place among the trace's events


class FileCall:
    def __init__(self, call, path):
        self.call, self.path = call, path
        self.index = 0


class Trace:
    """One start's trace (the program's: the first process that traced): its
    statements and the calls on the traced files, in the order they came,
    and the database's reads and writes when the program ended."""

    def __init__(self, path):
        self.events, self.statements, self.calls, self.end = [], [], [], None
        self.folders = set()
        first_pid = None
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
        except OSError:
            lines = []
        for line in lines:
            fields = line.split("\t", 5)
            if len(fields) < 3:
                continue
            if first_pid is None:
                first_pid = fields[0]
            if fields[0] != first_pid:
                continue
            if len(fields) == 6 and fields[1].isdigit():
                event = Statement(int(fields[1]), fields[4], fields[5], int(fields[2]), int(fields[3]))
                self.statements.append(event)
            elif len(fields) == 4 and fields[1] == "end":
                self.end = (int(fields[2]), int(fields[3]))
                continue
            elif len(fields) == 3 and fields[1] in FILE_KINDS.values():
                event = FileCall(fields[1], fields[2])
                self.calls.append(event)
            else:
                continue
            event.index = len(self.events)
            self.events.append(event)

    def files(self):
        """The traced files, as the texts a fault names them by, in the order
        the start first touched them: a folder is none, and a file whose
        name holds another's (its lock, its temporary file) is that one."""
        found = []
        for call in self.calls:
            text = file_text(call.path)
            if text is not None and text not in found and text not in self.folders:
                found.append(text)
        return [text for text in found if not any(other != text and other in text for other in found)]

    def find_folders(self):
        """Notes the traced paths that are folders (while they are there)."""
        self.folders = set(file_text(call.path) for call in self.calls if os.path.isdir(call.path))

    def calls_on(self, text, call):
        """The calls `call` on the files whose path holds `text`, as the file
        shim counts them: the n-th is [n - 1]."""
        return [c for c in self.calls if c.call == call and text in c.path]

    def plan_end(self, start, last_row):
        """The place among the events after which the plan's last row is
        stored: -1 when the start begins after it, None when it never comes."""
        if start == "next":
            return -1
        stored = [s.index for s in self.statements if ROW_MARK.match(s.bound) and row_of(s) == last_row]
        return stored[0] if stored else None


def file_text(path):
    """The text a traced path is named by: the note, the secrets, the
    machine's file (a file written beside it and moved there is the same
    file) or the reports' folder."""
    for text in (NOTE, SECRETS, RESULTS):
        if text in path:
            return text
    at = path.find(MACHINE)
    if at < 0:
        return None
    return TEMPORARY.sub("", path[at:])


def file_name(text):
    """How the summary names a file."""
    if text == RESULTS:
        return "Results"
    return text[len("/Benchmark/"):] if text.startswith("/Benchmark/") else text


def holds(statement, text):
    return text in statement.sql or text in statement.bound


# The run state's store of the plan's current row.
ROW_MARK = re.compile(r"^UPDATE 'state' SET value = '(\d+)' WHERE key = 'aggregation_id'")
# What the run log holds of each row the run takes, %s its type.
ROW_LOGGED = "Action%s::DoWork: Running action"


def plan_end_logged(installation, last_row):
    """An expression of project p: 1 when its run log shows that its plan
    took its last row: that row's action after the row before it, or as
    often as the plan has rows of its type (either stands when a refused
    write lost one line of the log)."""
    types = installation.sql("SELECT id, type FROM aggregation WHERE id IN (%d, %d);" % (last_row - 1, last_row))
    kinds = dict(line.split("|", 1) for line in types)
    last, before = kinds.get(str(last_row), ""), kinds.get(str(last_row - 1), "")
    quoted = lambda kind: (ROW_LOGGED % kind).replace("'", "''")
    return ("SELECT (SELECT count(*) FROM log l WHERE l.project_id = p.id AND l.message LIKE '{last}' AND l.id > "
            "(SELECT min(id) FROM log r WHERE r.project_id = p.id AND r.message LIKE '{before}')) > 0 OR "
            "(SELECT count(*) FROM log l WHERE l.project_id = p.id AND l.message LIKE '{last}') >= "
            "(SELECT count(*) FROM aggregation a WHERE a.type = '{type}' AND a.id <= {row} AND (a.scenario_id = 0 OR "
            "a.scenario_id IN (SELECT scenario_id FROM scenario WHERE enabled = 1)))").format(
                last=quoted(last), before=quoted(before), type=last.replace("'", "''"), row=last_row)


def row_of(statement):
    found = ROW_MARK.match(statement.bound)
    return int(found.group(1)) if found else None


def row_statements(statements):
    """The indices of the statements that store the plan's current row."""
    return [i for i, s in enumerate(statements) if ROW_MARK.match(s.bound)]


class Point:
    """One fault: at `start`, of `kind`, on `target` (DATABASE or a file's
    text) at its n-th statement (the database) or call (a file); `then`, a
    file fault (text, call, n) for the program's next start."""

    def __init__(self, start, kind, target, n, after_end, then=None):
        self.start, self.kind, self.target, self.n, self.after_end, self.then = \
            start, kind, target, n, after_end, then
        self.passing = kind in PASSING

    def file(self):
        return file_name(self.then[0] if self.then else self.target)

    def kind_name(self):
        return self.kind + ("+" + FILE_KIND_OF[self.then[1]] if self.then else "")

    def name(self):
        if self.target == DATABASE:
            where = "statement %d" % self.n
        else:
            where = "%s %d of %s" % (self.kind[len("file-"):], self.n, file_name(self.target))
        if self.then:
            where += ", then %s %d of %s at the next start" % (self.then[1], self.then[2], file_name(self.then[0]))
        return "%s %s at %s" % (self.start, self.kind, where)


DATABASE = "database"
FILE_KIND_OF = {call: kind for kind, call in FILE_KINDS.items()}


def pick_points(start, statements, kind, every_statement, end=None):
    """The statements n of `start` to place the fault `kind` at."""
    marks = row_statements(statements)
    chosen = []
    if start in ("new-run", "resumed") and marks:
        first, last = marks[0], marks[-1]
        seen = set()
        for i, statement in enumerate(statements):
            if i <= first or i >= last:
                chosen.append(statement)
            elif statement.sql not in seen:
                seen.add(statement.sql)
                chosen.append(statement)
    else:
        chosen = list(statements)
    calls = (lambda s: s.reads) if kind == "read-once" else (lambda s: s.writes)
    if end is not None:
        # A fault waits for the next read (or write): after the program's
        # last one it would never be met.
        total = end[0] if kind == "read-once" else end[1]
        chosen = [s for s in chosen if calls(s) < total]
    if every_statement:
        return [s.n for s in chosen]
    # A fault waits for the next read (or write) of the database file: the
    # statements before the same call are one point.
    points, seen = [], set()
    for statement in chosen:
        call = calls(statement)
        if call not in seen:
            seen.add(call)
            points.append(statement.n)
    return points


def spread(points, count):
    """`count` points spread evenly inside `points`: the middle of each of
    `count` equal parts, never the ends alone."""
    if count <= 0 or len(points) <= count:
        return points
    return [points[((2 * i + 1) * len(points)) // (2 * count)] for i in range(count)]


def full_text(text, trace):
    """The traced file (its text) that `text` names: one of the start's, the
    note, the secrets, the reports' folder, or else a file of the machine."""
    matching = [f for f in (trace.files() if trace is not None else []) if text in f]
    matching += [t for t in (NOTE, SECRETS, RESULTS) if text in t]
    return matching[0] if matching else MACHINE + text.lstrip("/")


def resolve_where(where, start, trace):
    """The statement n (an int) or file call (text, call, n) that `where`
    names at `start`: "n", "n=TEXT", "TEXT" (the first holding it),
    "AFTER>TEXT" for statements;
    "FILE@CALL" (its first), "FILE@CALL#k" (its k-th) and "AFTER>FILE@CALL"
    (its first after the first statement holding AFTER) for a file's calls;
    None when the start has no such statement n."""
    after, arrow, what = where.rpartition(">")
    anchor = -1
    if arrow:
        anchors = [st.index for st in trace.statements if holds(st, after)]
        if not anchors:
            raise Failure("the %s start has no statement holding %r" % (start, after))
        anchor = anchors[0]
    if "@" in what:
        text, _, call = what.partition("@")
        call, _, count = call.partition("#")
        if call not in FILE_KIND_OF or (count and not count.isdigit()):
            raise Failure("--at: not a file's call: %s" % where)
        full = full_text(text, trace)
        calls = trace.calls_on(full, call)
        numbered = [(i + 1, c) for i, c in enumerate(calls) if c.index > anchor]
        k = int(count or "1")
        if len(numbered) < k:
            if not arrow and text in NOTE + SECRETS:
                # The note, which a run without a fault never writes: its
                # calls at the start that finds it are counted from there.
                return (full, call, k)
            raise Failure("the %s start has no %s %d of %s%s" % (start, call, k, text,
                                                                 " after %r" % after if arrow else ""))
        return (full, call, numbered[k - 1][0])
    if arrow:
        found = [st.n for st in trace.statements if st.index > anchor and holds(st, what)]
        if not found:
            raise Failure("the %s start has no statement holding %r after one holding %r" % (start, what, after))
        return found[0]
    number, _, text = what.partition("=")
    if not number.isdigit():
        found = [st.n for st in trace.statements if holds(st, what)]
        if not found:
            raise Failure("the %s start has no statement holding %r" % (start, what))
        return found[0]
    by_n = {statement.n: statement for statement in trace.statements}
    n = int(number)
    if n not in by_n:
        return None
    if text and not holds(by_n[n], text):
        raise Failure("statement %d of the %s start is no longer one that holds %r (it is %r): the program's "
                      "statements have moved; find the point again in the start's trace (--list --keep keeps "
                      "it)" % (n, start, text, by_n[n].bound))
    return n


def points_at(listed, start, trace, kinds, plan_end):
    """The points of --at at `start`. An item is [START:]WHERE[~KIND][+THEN]:
    WHERE as resolve_where reads it; KIND the database fault's kind (without
    it: each of `kinds`); THEN a file's call, FILE@CALL#k, refused at the
    program's next start (k counted there)."""
    points = []
    for item in listed.split(","):
        named, colon, rest = item.partition(":")
        if not colon or named not in STARTS:
            named, rest = "", item
        if not rest:
            raise Failure("--at: not a point: %s" % item)
        if named and named != start:
            continue
        rest, plus, then = rest.partition("+")
        where, tilde, kind = rest.partition("~")
        if tilde and kind not in KINDS:
            raise Failure("--at: not a fault kind: %s" % item)
        target = resolve_where(where, start, trace)
        if target is None:
            continue
        then_fault = None
        if plus:
            text, _, call = then.partition("@")
            call, _, count = call.partition("#")
            full = full_text(text, None)
            if call not in FILE_KIND_OF or not (count or "1").isdigit():
                raise Failure("--at: not a file's call: %s" % then)
            then_fault = (full, call, int(count or "1"))
        if isinstance(target, tuple):
            text, call, n = target
            index = trace.calls_on(text, call)[n - 1].index if len(trace.calls_on(text, call)) >= n else None
            after = plan_end is not None and index is not None and index > plan_end
            points.append(Point(start, FILE_KIND_OF[call], text, n, after, then_fault))
            continue
        statement = next(s for s in trace.statements if s.n == target)
        after = plan_end is not None and statement.index > plan_end
        for one in ([kind] if tilde else kinds):
            points.append(Point(start, one, DATABASE, target, after, then_fault))
    return points


def file_points(start, trace, kind, plan_end, files=None):
    """Each call of `kind` on each traced file of `start`, grouped per file."""
    call = FILE_KINDS[kind]
    groups = []
    for text in trace.files():
        if files is not None and not any(wanted in text for wanted in files):
            continue
        group = [Point(start, kind, text, n, plan_end is not None and c.index > plan_end)
                 for n, c in enumerate(trace.calls_on(text, call), 1)]
        if group:
            groups.append(group)
    return groups


def note_points(start, trace, reboot_row, plan_end):
    """The run's end note, which only a refused store writes: the database's
    writes refused for good from the store of the plan's reboot row (the new
    run) or of the run's end (the resumed start) on, then each read (1, 2:
    the start's one reading, a read of the text and one of its end) or its
    open of the note refused once at the program's next start."""
    if start == "new-run":
        stores = [s for s in trace.statements if ROW_MARK.match(s.bound) and row_of(s) == reboot_row]
    elif start == "resumed" and plan_end is not None:
        stores = [s for s in trace.statements if s.index > plan_end and holds(s, END_STORED)]
    else:
        stores = []
    if not stores:
        return []
    after = plan_end is not None and stores[0].index > plan_end
    return [[Point(start, "writes-for-good", DATABASE, stores[0].n, after, (NOTE, call, k)) for k in ks]
            for call, ks in (("read", (1, 2)), ("open", (1,)))]


# The store of the run's end.
END_STORED = "UPDATE 'project' SET end_time"
# The key whose values the machine starts at its boot, as its hive file
# writes it (each backslash doubled).
RUN_KEY = r"software\\microsoft\\windows\\currentversion\\run"


def autostart(installation):
    """The names of the values the machine starts at its boot."""
    names = []
    for hive in ("HKEY_LOCAL_MACHINE.reg", "HKEY_CURRENT_USER.reg"):
        try:
            with open(os.path.join(installation.machine, "registry", hive), encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
        except OSError:
            continue
        key = ""
        for line in lines:
            if line.startswith("K\t"):
                key = line[2:].lower()
            elif line.startswith("V\t") and key == RUN_KEY:
                names.append(hive[:-4] + "\\" + line.split("\t")[1])
    return sorted(names)


def check_restart(sweep, installation, outcome, label):
    """A run that waits for its reboot leaves the machine what starts it at
    the boot, as the run without a fault did."""
    if installation.state() != "resume":
        return
    missing = [name for name in sweep.restart if name not in autostart(installation)]
    if missing:
        outcome.fail("%s: the run waits for its reboot (\"resume\"), but the machine would not start it: no %s"
                     % (label, ", ".join(missing)))


# ---------------------------------------------------------------- the sweep


def baseline(sweep):
    """The run without a fault, traced; the copies at each start."""
    fresh = os.path.join(sweep.root, "fresh")
    sweep.make_installation(fresh)
    installation = Installation(sweep, fresh)
    columns = text_columns(installation)
    machine = installation.machine_dump()
    sweep.last_row = last_plan_row(installation)
    rows = installation.sql("SELECT min(id) FROM aggregation WHERE type = 'reboot';")
    sweep.reboot_row = int(rows[0]) if rows and rows[0].isdigit() else None
    if sweep.last_row is None:
        raise Failure("the run plan has no last row before its error plan")
    snapshots = {"new-run": Snapshot(fresh, os.path.join(sweep.root, "at-new-run"), columns)}
    traces, durations = {}, {}
    generous = {"new-run": 1800, "resumed": 1800, "next": 300, "follow-up": 1800}
    sweep.bounds = generous
    outcome = Outcome()
    for start, after in (("new-run", "resumed"), ("resumed", "next"), ("next", None)):
        trace = os.path.join(sweep.root, "trace-" + start)
        began = time.monotonic()
        run_start(sweep, installation, start, outcome, trace_settings(sweep, installation, trace))
        durations[start] = time.monotonic() - began
        traces[start] = Trace(trace)
        traces[start].find_folders()
        if after is not None:
            snapshots[after] = Snapshot(fresh, os.path.join(sweep.root, "at-" + after), columns)
        if start == "new-run":
            sweep.restart = autostart(installation)
        if start == "new-run" and not sweep.restart:
            outcome.fail("the new run left the machine nothing to start at its boot")
        if start == "new-run" and installation.state() != "resume":
            outcome.fail("the new run did not reach its reboot: run state %r" % installation.state())
    judge(installation, machine, outcome, None)
    remove_shm(fresh)
    if outcome.problems:
        raise Failure("the run without a fault does not hold:\n  " + "\n  ".join(outcome.problems) + "\n" +
                      "\n".join(installation.read_output().splitlines()[-30:]))
    for start in STARTS:
        if not traces[start].statements:
            raise Failure("no statements traced at the %s start" % start)
    if traces["resumed"].plan_end("resumed", sweep.last_row) is None:
        raise Failure("the resumed start never stored the plan's last row (%d)" % sweep.last_row)
    # Bounds stretch with the time the run took here, and with the load.
    sweep.bounds = {start: int(60 + 4 * durations[start]) for start in STARTS}
    sweep.bounds["follow-up"] = int(60 + 4 * (durations["new-run"] + durations["resumed"]))
    shutil.rmtree(fresh, ignore_errors=True)
    return snapshots, traces, machine, durations


def fired_lines(path):
    try:
        with open(path) as f:
            return [line for line in f.read().split("\n") if line]
    except OSError:
        return []


def run_point(sweep, snapshots, machine, point):
    began = time.monotonic()
    folder = os.path.join(sweep.root, "point-%d" % sweep.next_id())
    outcome = Outcome()
    installation = None
    try:
        installation = snapshots[point.start].restore(sweep, folder)
        fired = os.path.join(folder, "fired")
        then_fired = os.path.join(folder, "fired-then")
        if point.target == DATABASE:
            settings = dict(KINDS[point.kind])
            settings.update({"VANTREL_FAIL_AT_STATEMENT": str(point.n), "VANTREL_FAIL_FIRED": fired})
            settings = shim_settings(sweep, installation, settings)
        else:
            settings = file_shim_settings(sweep, point.target, FILE_KINDS[point.kind], point.n, fired)
        then = file_shim_settings(sweep, point.then[0], point.then[1], point.then[2], then_fired) if point.then else None
        run_start(sweep, installation, point.start, outcome, settings, label="%s start" % point.start)
        if not fired_lines(fired):
            outcome.fail("the fault was not met: the program made no such call after it was placed")
        check_restart(sweep, installation, outcome, "%s start" % point.start)
        if point.start == "new-run" and installation.state() == "resume":
            # The plan asked for its reboot: the machine boots (and may go on
            # with more of the plan than the run without a fault did).
            run_start(sweep, installation, "resumed", outcome, then, label="boot", bound=sweep.bounds["follow-up"])
            check_restart(sweep, installation, outcome, "boot")
            then_given, then = then is not None, None
        else:
            then_given = then is not None and installation.state() != "newrun"
        plain_starts(sweep, installation, outcome, then)
        if then_given and not fired_lines(then_fired):
            outcome.fail("the next start's fault was not met: it made no %s %d of %s"
                         % (point.then[1], point.then[2], file_name(point.then[0])))
        elif point.then and not then_given:
            outcome.fail("no next start took the next start's fault: the run state was \"newrun\"")
        judge(installation, machine, outcome, point)
        if not outcome.problems:
            new_run_afterwards(sweep, installation, outcome)
    except Failure as error:
        outcome.fail(str(error))
    finally:
        left = kill_all_with(folder)
        if left:
            outcome.fail("left running at the end: " + "; ".join(left))
        remove_shm(folder)
    tail = []
    if outcome.problems and installation is not None:
        tail = [line for line in installation.read_output().splitlines() if line.strip()][-25:]
    if not sweep.options.keep or not outcome.problems:
        shutil.rmtree(folder, ignore_errors=True)
    return point, outcome.problems, tail, time.monotonic() - began


def report_point(options, result):
    point, problems, tail, seconds = result
    if options.verbose or problems:
        log("%s: %s (%.0f s)%s" % (
            point.name(), "held" if not problems else "DID NOT HOLD", seconds,
            "".join("\n    " + p for p in problems) + "".join("\n    | " + t for t in tail)))


def summary(results, began, options, sweep):
    """Per start, per file (or the database) and per fault kind: the points
    tried, held, and the seconds they took; then the totals."""
    log("")
    log("%-8s %-42s %-28s %6s %6s %9s" % ("start", "file", "fault", "tried", "held", "seconds"))
    rows = []
    for point, _, _, _ in results:
        for row in ((point.start, point.file(), point.kind_name()), (point.start, "(all)", "(all)"),
                    ("(all)", point.file(), "(all)"), ("(all)", "(all)", point.kind_name())):
            if row not in rows:
                rows.append(row)
    order = {name: i for i, name in enumerate(STARTS + ["(all)"])}
    rows.sort(key=lambda row: (order[row[0]], row[1] == "(all)", row[1], row[2] == "(all)", row[2]))
    for start, file, kind in rows:
        mine = [r for r in results if start in ("(all)", r[0].start) and file in ("(all)", r[0].file())
                and kind in ("(all)", r[0].kind_name())]
        log("%-8s %-42s %-28s %6d %6d %9.0f" % (start, file, kind, len(mine), sum(1 for r in mine if not r[1]),
                                               sum(r[3] for r in mine)))
    held = sum(1 for r in results if not r[1])
    log("points: %d tried, %d held, %.0f s on %d workers (%d cores), build %s" % (
        len(results), held, time.monotonic() - began, options.j, os.cpu_count() or 0, sweep.build))


def start_groups(sweep, options, start, trace, kinds, files):
    """The points of `start`, in groups of one file (or the database) and
    one fault kind, each spread as --spread asks."""
    plan_end = trace.plan_end(start, sweep.last_row)
    if options.at:
        mine = points_at(options.at, start, trace, [k for k in kinds if k in KINDS], plan_end)
        if mine:
            log("  %s: %d points" % (start, len(mine)))
        return [mine]
    groups = []
    index = {statement.n: statement.index for statement in trace.statements}
    for kind in kinds:
        if kind in KINDS:
            if files is not None and DATABASE not in files:
                continue
            numbers = pick_points(start, trace.statements, kind, options.every_statement, trace.end)
            groups.append([Point(start, kind, DATABASE, n, plan_end is not None and index[n] > plan_end)
                           for n in spread(numbers, options.spread)])
        else:
            groups += [spread(group, options.spread) for group in file_points(start, trace, kind, plan_end, files)]
    calls = [FILE_KINDS[kind] for kind in kinds if kind in ("file-read", "file-open")]
    if "writes-for-good" in kinds and calls and (files is None or any(f in NOTE for f in files)):
        groups += [spread(group, options.spread) for group in note_points(start, trace, sweep.reboot_row, plan_end)
                   if group[0].then[1] in calls]
    for group in groups:
        if group:
            log("  %s %s %s: %d points" % (start, group[0].file(), group[0].kind_name(), len(group)))
    return groups


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
                                     usage=argparse.SUPPRESS, add_help=True)
    parser.add_argument("build")
    parser.add_argument("-j", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--spread", type=int, default=0)
    parser.add_argument("--starts", default=",".join(STARTS))
    parser.add_argument("--kinds", default=",".join(list(KINDS) + list(FILE_KINDS)))
    parser.add_argument("--files")
    parser.add_argument("--every-statement", action="store_true")
    parser.add_argument("--whole-plan", action="store_true")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--at")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args()
    starts = options.starts.split(",")
    kinds = options.kinds.split(",")
    files = None if options.files is None else [f for f in options.files.split(",") if f]
    if any(s not in STARTS for s in starts) or any(k not in KINDS and k not in FILE_KINDS for k in kinds) \
            or options.j < 1:
        parser.print_usage(sys.stderr)
        return 2
    try:
        sweep = Sweep(options)
    except Failure as error:
        log("fault_sweep: %s" % error)
        return 2
    interrupted = []

    def on_signal(number, _frame):
        interrupted.append(number)
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, on_signal)
    began = time.monotonic()
    status = 0
    try:
        snapshots, traces, machine, durations = baseline(sweep)
        log("without a fault: %s" % ", ".join("%s %d statements, %d file calls in %.0f s"
                                              % (s, len(traces[s].statements), len(traces[s].calls), durations[s])
                                              for s in STARTS))
        groups = [group for start in starts for group in start_groups(sweep, options, start, traces[start], kinds, files)]
        groups = [group for group in groups if group]
        # Taken in turn from each group, so that a sweep cut short has tried
        # each alike.
        points = [group[i] for i in range(max([len(g) for g in groups] + [0])) for group in groups if i < len(group)]
        if options.list and options.verbose:
            for point in points:
                log("    " + point.name())
        if options.list:
            return 0
        log("%d points on %d workers" % (len(points), options.j))
        results = []
        try:
            run_in_parallel(options.j, points, lambda point: run_point(sweep, snapshots, machine, point),
                            lambda result: report_point(options, result), results)
        finally:
            summary(results, began, options, sweep)
        held = sum(1 for r in results if not r[1])
        status = 0 if held == len(results) and len(results) == len(points) else 1
    except Failure as error:
        log("fault_sweep: %s" % error)
        status = 2
    except KeyboardInterrupt:
        log("fault_sweep: interrupted")
        status = 1
    finally:
        left = sweep.close()
        if left:
            log("fault_sweep: ended what was still running: " + "; ".join(left))
    return status



def run_in_parallel(jobs, points, run_one, report, results):
    """Runs run_one(point) for each point on `jobs` workers, appending each
    result to `results` and reporting it as it comes: a sweep cut short keeps
    what it has for its summary."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(run_one, point) for point in points]
        try:
            for future in concurrent.futures.as_completed(futures):
                result = future.result()
                results.append(result)
                report(result)
        except KeyboardInterrupt:
            # The points under way end; the rest are not begun.
            for future in futures:
                future.cancel()
            raise


if __name__ == "__main__":
    if "--traced" in sys.argv[1:]:
        # The sweep whose points a traced run finds (traced_sweep.py).
        import traced_sweep
        sys.exit(traced_sweep.main(sys.argv[1:]))
    sys.exit(main())
