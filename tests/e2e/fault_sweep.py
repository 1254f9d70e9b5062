#!/usr/bin/env python3
"""The fault sweep: a whole run of a test installation with one database fault
placed at each statement in turn, each outcome judged by the same rules.

usage: fault_sweep.py BUILD_FOLDER [-j N] [--spread K] [--starts LIST] [--kinds LIST]
                      [--at LIST] [--every-statement] [--whole-plan] [--list] [--keep]
                      [--verbose]

BUILD_FOLDER holds bin/ (Vantrel25, vantrel-machine, vantrel-make-installation),
as build/ (sanitizers) or build-release/ (no tests) do. The preloaded shim is
BUILD_FOLDER/tests/libvantrel_failing_writes_shim.so; a build without tests has
none, and the sweep compiles tests/e2e/failing_writes_shim.c into its own
temporary folder with cc.

First the run goes once without a fault, each program's statements traced
(the shim's VANTREL_TRACE_STATEMENTS), and the installation is copied aside at
each of the three starts:
  new-run   `Vantrel25 -p Sweep -i 1 -nc` on the fresh installation, to the plan's
            reboot (the start of a new run, the plan's rows, the reboot)
  resumed   `vantrel-machine boot`: the resumed start, the end and the report
  next      a plain `Vantrel25` after the run has ended, to its shown window,
            then a stop signal
Then each point (a start, a statement n of its program, a fault kind) starts
from that start's copy with the fault placed at the n-th statement:
  read-once           one read of the database file refused (EIO)
  write-once-EIO      one write (or sync) refused with EIO
  write-once-ENOSPC   one write (or sync) refused with ENOSPC
  writes-for-good     every write refused from n on (EIO)
What follows the start runs on (the boot, at a new run), then the program is
started plainly while its run state is not "newrun", at most two more starts.
A point holds when: every process ended within its bound and none was left;
the run state is "newrun"; the machine (registry, power schemes, services,
tasks, network, screen saver, prefetch) is as the fresh installation had it
(no restart value left); every project is whole (error 0, an end time, scores,
valid 1, one recorded report) or failed with an error text, never valid 1
beside an error, never 2018 where its program saw its end refused and said
the next start would end it otherwise; every report in Results is recorded
by one project with an end time and every recorded report is there; no output advises a reinstall unless the
sqlcipher shell's integrity check fails; no sanitizer reports a fault; and a
new run afterwards ends with error 0.

Points covered: every statement of the new run's start (before the plan's
first row), of the reboot onwards, of the resumed start and the end, of the
next start; of the plan's rows, one statement per distinct SQL text. Statements
whose faults would meet the very same call are one point (a fault waits for
the next read, or write, of the database file): with --every-statement each
statement is a point of its own.

Options:
  -j N               points run at once (default: the cores, at most 6); each
                     worker has an X server (Xvfb) of its own
  --spread K         K points per start and fault kind, spread evenly over
                     the points (the suite's fixed spread); 0 (default) runs all
  --starts LIST      comma-separated starts (default new-run,resumed,next)
  --kinds LIST       comma-separated fault kinds (default all four)
  --at LIST          only the points at these statements (comma-separated n),
                     to try again what a sweep found; an item START:n is
                     that start's alone, and with =TEXT statement n must
                     hold TEXT, or the sweep stops (exit 2): the program's
                     statements have moved (--list --keep keeps the traces
                     to find it again). START:AFTER>TEXT is the first
                     statement holding TEXT after the first one holding
                     AFTER, found wherever it moved (texts without commas)
  --every-statement  one point per statement, not per distinct call reached
  --whole-plan       the shipped plan (every scenario, with the conditioning
                     pass) instead of the quick plan: the first scenario alone
                     (the others disabled and out of the overall score), no
                     conditioning pass (-nc)
  --list             run without a fault, print the points per start and
                     fault kind, and stop
  --keep             keep the temporary folder (its path is printed)
  --verbose          print every point's verdict as it comes

Prints per start and fault kind the points tried, held, and the time they took,
then the wall time and -j; every point that did not hold with its reasons and
the program's last output lines. Exit status 0 when every point held, 1 when
one did not, 2 for a wrong call or when the run without a fault fails. The
sweep leaves nothing outside its temporary folder and ends every process it
started.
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
STARTS = ["new-run", "resumed", "next"]
PROGRAM = "Vantrel25"
PROJECT = "Sweep"
# Said by a program that could not store its run's end: the next start must
# then not take the run for a crash (2018), unless it said that it would.
END_NOT_STORED = ("the next start of the program ends the run", "could not be recorded in the database")
SAID_2018 = "an unexpected reboot cut short"
UNEXPECTED_REBOOT = 2018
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
            os.killpg(self.process.pid, signal.SIGKILL)
        except OSError:
            pass
        self.process.wait()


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
        self.shim = self.find_shim()
        self.sanitized = self.is_sanitized()
        self.local = threading.local()
        self.displays = []
        self.displays_lock = threading.Lock()
        self.counter = 0
        self.counter_lock = threading.Lock()
        self.bounds = {}

    def find_shim(self):
        built = os.path.join(self.build, "tests", "libvantrel_failing_writes_shim.so")
        if os.path.exists(built):
            return built
        own = os.path.join(self.root, "libvantrel_failing_writes_shim.so")
        made = subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-shared", "-fPIC", "-o", own,
                               os.path.join(REPO, "tests", "e2e", "failing_writes_shim.c"), "-ldl"],
                              capture_output=True, text=True)
        if made.returncode != 0:
            raise Failure("cannot build the shim: " + made.stderr)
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
        done = subprocess.run(["sqlcipher", "-batch", self.database],
                              input="PRAGMA key=\"x'%s'\";\nPRAGMA integrity_check;\n" % self.key(),
                              capture_output=True, text=True)
        return done.returncode == 0 and done.stdout.split() == ["ok", "ok"]

    def start(self, args, extra=None):
        return Command(args, self.sweep.environment(self.folder, extra), self.output)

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
    settings = {"LD_PRELOAD": sweep.shim, "VANTREL_FAIL_PROGRAM": PROGRAM,
                "VANTREL_FAIL_DATABASE": installation.database}
    settings.update(extra)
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


def plain_starts(sweep, installation, outcome):
    """Plain starts while the run state is not "newrun", at most two."""
    for attempt in (1, 2):
        if installation.state() == "newrun":
            return
        command = installation.start([os.path.join(sweep.bin, PROGRAM)])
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


def judge(installation, machine_before, outcome, kept_end_said):
    machine = installation.machine_dump()
    if machine != machine_before:
        before, after = set(machine_before), set(machine)
        lines = ["- " + line for line in machine_before if line not in after][:8]
        lines += ["+ " + line for line in machine if line not in before][:8]
        outcome.fail("the machine is not as found:\n      " + "\n      ".join(lines))
    projects = installation.sql(
        "SELECT p.id, p.name, p.error_number, ifnull(p.end_time, ''), p.valid, "
        "replace(replace(ifnull(p.error_message, ''), char(10), ' '), '|', '/'), "
        "(SELECT count(*) FROM scores s WHERE s.project_id = p.id), "
        "(SELECT count(*) FROM settings t WHERE t.project_id = p.id AND t.name = 'report_path'), "
        "ifnull((SELECT t.value FROM settings t WHERE t.project_id = p.id AND t.name = 'report_path'), '') "
        "FROM project p ORDER BY p.id;")
    recorded = {}
    for line in projects:
        fields = line.split("|")
        if len(fields) != 9:
            outcome.fail("project row not understood: " + line)
            continue
        pid, name, error, end, valid, message, scores, reports, report = fields
        what = "project %s (%s)" % (pid, name)
        error, valid, scores, reports = int(error), int(valid), int(scores), int(reports)
        if reports > 1:
            outcome.fail("%s: %d reports recorded" % (what, reports))
        if report:
            recorded[report] = (what, end)
            if not os.path.exists(report):
                outcome.fail("%s: its recorded report %s is not there" % (what, report))
            if not end:
                outcome.fail("%s: a report without an end time" % what)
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
            if error == UNEXPECTED_REBOOT and kept_end_said:
                outcome.fail("%s: %d (%s) for a run whose program saw its end refused and said otherwise"
                             % (what, error, message))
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
    if re.search("reinstall", text, re.IGNORECASE) and installation.integrity_ok():
        said = [line for line in text.splitlines() if "reinstall" in line.lower()]
        outcome.fail("advises a reinstall over a whole database: " + said[0].strip())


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


def holds(statement, text):
    return text in statement.sql or text in statement.bound


def points_at(listed, start, trace):
    """The points of --at at `start`: items "n", "START:n", "START:n=TEXT" and
    "START:AFTER>TEXT" (the first statement holding TEXT after the first one
    holding AFTER)."""
    by_n = {statement.n: statement for statement in trace}
    points = []
    for item in listed.split(","):
        named, colon, where = item.partition(":")
        if not colon:
            named, where = "", item
        if (named and named not in STARTS) or not where:
            raise Failure("--at: not a point: %s" % item)
        if named and named != start:
            continue
        if ">" in where:
            after, _, text = where.partition(">")
            anchors = [st.n for st in trace if holds(st, after)]
            found = [st.n for st in trace if anchors and st.n > anchors[0] and holds(st, text)]
            if not found:
                raise Failure("the %s start has no statement holding %r after one holding %r" % (start, text, after))
            points.append(found[0])
            continue
        number, _, text = where.partition("=")
        if not number.isdigit():
            raise Failure("--at: not a point: %s" % item)
        n = int(number)
        if n not in by_n:
            continue
        if text and not holds(by_n[n], text):
            raise Failure("statement %d of the %s start is no longer one that holds %r (it is %r): the program's "
                          "statements have moved; find the point again in the start's trace (--list --keep keeps "
                          "it)" % (n, start, text, by_n[n].bound))
        points.append(n)
    return points


def read_trace(path):
    """The statements of the traced program (the first process that traced)."""
    statements, first_pid = [], None
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t", 5)
                if len(fields) < 6:
                    continue
                if first_pid is None:
                    first_pid = fields[0]
                if fields[0] != first_pid:
                    continue
                statements.append(Statement(int(fields[1]), fields[4], fields[5], int(fields[2]), int(fields[3])))
    except OSError:
        pass
    return statements


# The run state's store of the plan's current row.
ROW_MARK = re.compile(r"^UPDATE 'state' SET value = '\d+' WHERE key = 'aggregation_id'")


def row_statements(statements):
    """The indices of the statements that store the plan's current row."""
    return [i for i, s in enumerate(statements) if ROW_MARK.match(s.bound)]


def pick_points(start, statements, kind, every_statement):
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
    if every_statement:
        return [s.n for s in chosen]
    # A fault waits for the next read (or write) of the database file: the
    # statements before the same call are one point.
    points, seen = [], set()
    for statement in chosen:
        call = statement.reads if kind == "read-once" else statement.writes
        if call not in seen:
            seen.add(call)
            points.append(statement.n)
    return points


def spread(points, count):
    if count <= 0 or len(points) <= count:
        return points
    return [points[(i * (len(points) - 1)) // (count - 1)] if count > 1 else points[len(points) // 2]
            for i in range(count)]


# ---------------------------------------------------------------- the sweep


def baseline(sweep):
    """The run without a fault, traced; the copies at each start."""
    fresh = os.path.join(sweep.root, "fresh")
    sweep.make_installation(fresh)
    installation = Installation(sweep, fresh)
    columns = text_columns(installation)
    machine = installation.machine_dump()
    snapshots = {"new-run": Snapshot(fresh, os.path.join(sweep.root, "at-new-run"), columns)}
    traces, durations = {}, {}
    generous = {"new-run": 1800, "resumed": 1800, "next": 300, "follow-up": 1800}
    sweep.bounds = generous
    outcome = Outcome()
    for start, after in (("new-run", "resumed"), ("resumed", "next"), ("next", None)):
        trace = os.path.join(sweep.root, "trace-" + start)
        began = time.monotonic()
        run_start(sweep, installation, start, outcome,
                  shim_settings(sweep, installation, {"VANTREL_TRACE_STATEMENTS": trace}))
        durations[start] = time.monotonic() - began
        traces[start] = read_trace(trace)
        if after is not None:
            snapshots[after] = Snapshot(fresh, os.path.join(sweep.root, "at-" + after), columns)
        if start == "new-run" and installation.state() != "resume":
            outcome.fail("the new run did not reach its reboot: run state %r" % installation.state())
    judge(installation, machine, outcome, False)
    remove_shm(fresh)
    if outcome.problems:
        raise Failure("the run without a fault does not hold:\n  " + "\n  ".join(outcome.problems) + "\n" +
                      "\n".join(installation.read_output().splitlines()[-30:]))
    for start in STARTS:
        if not traces[start]:
            raise Failure("no statements traced at the %s start" % start)
    # Bounds stretch with the time the run took here, and with the load.
    sweep.bounds = {start: int(60 + 4 * durations[start]) for start in STARTS}
    sweep.bounds["follow-up"] = int(60 + 4 * (durations["new-run"] + durations["resumed"]))
    shutil.rmtree(fresh, ignore_errors=True)
    return snapshots, traces, machine, durations


def run_point(sweep, snapshots, machine, start, kind, n):
    began = time.monotonic()
    folder = os.path.join(sweep.root, "point-%d" % sweep.next_id())
    outcome = Outcome()
    installation = None
    try:
        installation = snapshots[start].restore(sweep, folder)
        settings = dict(KINDS[kind])
        settings["VANTREL_FAIL_AT_STATEMENT"] = str(n)
        run_start(sweep, installation, start, outcome, shim_settings(sweep, installation, settings),
                  label="%s start" % start)
        if start == "new-run" and installation.state() == "resume":
            # The plan asked for its reboot: the machine boots (and may go on
            # with more of the plan than the run without a fault did).
            run_start(sweep, installation, "resumed", outcome, label="boot", bound=sweep.bounds["follow-up"])
        said = installation.read_output()
        kept_end_said = any(text in said for text in END_NOT_STORED) and SAID_2018 not in said
        plain_starts(sweep, installation, outcome)
        judge(installation, machine, outcome, kept_end_said)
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
    return start, kind, n, outcome.problems, tail, time.monotonic() - began


def report_point(options, result):
    start, kind, n, problems, tail, seconds = result
    if options.verbose or problems:
        log("%s %s at statement %d: %s (%.0f s)%s" % (
            start, kind, n, "held" if not problems else "DID NOT HOLD", seconds,
            "".join("\n    " + p for p in problems) + "".join("\n    | " + t for t in tail)))


def summary(starts, kinds, results, began, options, sweep):
    log("")
    log("%-10s %-18s %6s %6s %9s" % ("start", "fault", "tried", "held", "seconds"))
    rows = [(start, kind) for start in starts for kind in kinds] + [(start, None) for start in starts]
    rows += [(None, kind) for kind in kinds]
    for start, kind in rows:
        mine = [r for r in results if start in (None, r[0]) and kind in (None, r[1])]
        log("%-10s %-18s %6d %6d %9.0f" % (start or "(all)", kind or "(all)", len(mine),
                                          sum(1 for r in mine if not r[3]), sum(r[5] for r in mine)))
    held = sum(1 for r in results if not r[3])
    log("points: %d tried, %d held, %.0f s on %d workers (%d cores), build %s" % (
        len(results), held, time.monotonic() - began, options.j, os.cpu_count() or 0, sweep.build))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
                                     usage=argparse.SUPPRESS, add_help=True)
    parser.add_argument("build")
    parser.add_argument("-j", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--spread", type=int, default=0)
    parser.add_argument("--starts", default=",".join(STARTS))
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--every-statement", action="store_true")
    parser.add_argument("--whole-plan", action="store_true")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--at")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args()
    starts = options.starts.split(",")
    kinds = options.kinds.split(",")
    if any(s not in STARTS for s in starts) or any(k not in KINDS for k in kinds) or options.j < 1:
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
        log("without a fault: %s" % ", ".join("%s %d statements in %.0f s" % (s, len(traces[s]), durations[s])
                                              for s in STARTS))
        groups = []
        for start in starts:
            for kind in kinds:
                mine = spread(pick_points(start, traces[start], kind, options.every_statement), options.spread)
                if options.at:
                    mine = [n for n in points_at(options.at, start, traces[start])]
                log("  %s %s: %d points" % (start, kind, len(mine)))
                groups.append([(start, kind, n) for n in mine])
        # Taken in turn from each start and fault kind, so that a sweep cut
        # short has tried each alike.
        points = [group[i] for i in range(max(len(g) for g in groups)) for group in groups if i < len(group)]
        if options.list:
            return 0
        log("%d points on %d workers" % (len(points), options.j))
        results = []
        try:
            with concurrent.futures.ThreadPoolExecutor(max_workers=options.j) as pool:
                futures = [pool.submit(run_point, sweep, snapshots, machine, *point) for point in points]
                try:
                    for future in concurrent.futures.as_completed(futures):
                        result = future.result()
                        results.append(result)
                        report_point(options, result)
                except KeyboardInterrupt:
                    # The points under way end; the rest are not begun.
                    for future in futures:
                        future.cancel()
                    raise
        finally:
            summary(starts, kinds, results, began, options, sweep)
        held = sum(1 for r in results if not r[3])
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


if __name__ == "__main__":
    sys.exit(main())
