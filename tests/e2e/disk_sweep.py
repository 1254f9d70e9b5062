"""The traced sweep's whole-disk points (traced_sweep.py --disk): the
installation, its machine and its temporary folder on an ext4 file system of
their own (an image on a loop device, mounted with errors=remount-ro), which
the kernel really fills or really turns read-only at a moment of a start.

  full-for-8s   a large file fills the disk (every free block) at the moment,
                and goes 8 s later
  full          the same, the file gone only when the start has ended
  read-only     the kernel's own error (trigger_fs_error) turns the file
                system read-only, as a failing disk does; when the start has
                ended, the disk is checked (e2fsck) and mounted read-write again

The moment is a share of the start's own time without a fault, measured
untraced (under the kernel's record a start runs many times slower). What follows the start (the boot, the plain starts, a new
run; after a start the disk turned read-only that left no run to end, the
user's next start) runs on the disk mended. Such a point is judged as a lasting refusal
(the disk stays full or read-only longer than any tries): a failed project
names the disk truly, and nothing the cut short run made is left behind.
"""

import errno
import os
import shutil
import subprocess
import threading
import time

import fault_sweep as fs

KINDS = ("full-for-8s", "full", "read-only")
# The shares of a start's own time its points come at: through the first
# half of it, so that a start slower on the disk of its own is still going.
MOMENTS = (0.05, 0.15, 0.25, 0.35, 0.45)
FREED_AFTER = 8
# The image: the installation and what a run makes beside it, and no more,
# so that a fill is quick.
IMAGE_MB = 160
SKIP_TEXT = "skipped: no loop device"


class DiskPoint:
    """At `start`, the disk made `kind` at `share` of the start's time."""

    passing = False
    unabsorbable = None
    after_end = False

    def __init__(self, start, kind, share, duration):
        self.start, self.kind, self.share = start, kind, share
        self.at = share * duration
        self.disk_full = kind.startswith("full")
        self.program = "(the kernel)"
        self.klass = "<DISK>"
        self.call = "disk"
        self.k, self.n = 1, 1

    def name(self):
        return "%s disk %s at %.0f%% (%.0f s)" % (self.start, self.kind, 100 * self.share, self.at)


def points(starts, durations, kinds=KINDS, moments=MOMENTS):
    return [DiskPoint(start, kind, share, durations[start]) for start in starts for kind in kinds for share in moments]


def own_durations(sweep, snapshots, starts, traced):
    """Each start's time on its own: run once from its copy, with no trace
    and no fault."""
    durations = {}
    for start in starts:
        folder = os.path.join(sweep.root, "own-time-%s" % start)
        installation = snapshots[start].restore(sweep, folder)
        began = time.monotonic()
        traced.run_traced_start(sweep, installation, start, fs.Outcome(), None, label="%s start" % start)
        durations[start] = time.monotonic() - began
        fs.kill_all_with(folder)
        shutil.rmtree(folder, ignore_errors=True)
    return durations


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise fs.Failure("%s: %s" % (" ".join(command), (done.stdout + done.stderr).strip()[-300:]))
    return done.stdout


def loop_devices_work(root):
    """Whether an ext4 image can be made and mounted here (root and a loop
    device); the text why not, or None."""
    disk = Disk(os.path.join(root, "disk-probe"), 8)
    try:
        disk.mount()
    except fs.Failure as error:
        return str(error)
    finally:
        disk.close()
    return None


class Disk:
    """An ext4 image in `folder`, mounted on folder/mnt."""

    def __init__(self, folder, megabytes=IMAGE_MB):
        self.folder = folder
        self.image = os.path.join(folder, "image")
        self.mount_point = os.path.join(folder, "mnt")
        self.megabytes = megabytes
        self.mounted = False

    def mount(self):
        os.makedirs(self.mount_point, exist_ok=True)
        if not os.path.exists(self.image):
            # No blocks kept for root: the programs run as root here, and a
            # disk full for them must be full for root.
            run(["truncate", "-s", "%dM" % self.megabytes, self.image])
            run(["mkfs.ext4", "-q", "-F", "-m", "0", self.image])
        run(["mount", "-o", "loop,errors=remount-ro", self.image, self.mount_point])
        self.mounted = True

    def device(self):
        """The loop device's name (loopN), as /sys/fs/ext4 names it."""
        source = run(["findmnt", "-n", "-o", "SOURCE", "--target", self.mount_point]).strip()
        return os.path.basename(source)

    def fill(self):
        """Every free block taken by one file, written for real."""
        filler = os.path.join(self.mount_point, "filler")
        subprocess.run(["dd", "if=/dev/zero", "of=" + filler, "bs=1M", "status=none"], capture_output=True)
        subprocess.run(["sync", "-f", self.mount_point], capture_output=True)

    def free(self):
        try:
            os.unlink(os.path.join(self.mount_point, "filler"))
        except OSError:
            pass

    def turn_read_only(self):
        with open("/sys/fs/ext4/%s/trigger_fs_error" % self.device(), "w") as f:
            f.write("1")

    def is_read_only(self):
        """Whether the kernel refuses a file made on the disk as read-only."""
        probe = os.path.join(self.mount_point, ".probe")
        try:
            os.close(os.open(probe, os.O_CREAT | os.O_WRONLY, 0o600))
            os.unlink(probe)
        except OSError as error:
            return error.errno == errno.EROFS
        return False

    def mend(self):
        """Unmounted, checked and mounted read-write again."""
        self.unmount()
        subprocess.run(["e2fsck", "-f", "-y", self.image], capture_output=True)
        self.mount()

    def unmount(self):
        if not self.mounted:
            return
        for _ in range(50):
            if subprocess.run(["umount", self.mount_point], capture_output=True).returncode == 0:
                self.mounted = False
                return
            time.sleep(0.2)
        subprocess.run(["umount", "-l", self.mount_point], capture_output=True)
        self.mounted = False

    def close(self):
        self.unmount()
        shutil.rmtree(self.folder, ignore_errors=True)


def run_point(sweep, snapshots, machine, trees, point, traced):
    """The point run and judged, as traced_sweep.run_point gives it."""
    began = time.monotonic()
    outcome = fs.Outcome()
    disk = Disk(os.path.join(sweep.root, "disk-%d" % sweep.next_id()))
    installation = None
    timer = None
    # Whether the disk was made full or read-only before the start ended:
    # a point whose start ended sooner is not reached.
    struck = threading.Event()
    try:
        disk.mount()
        folder = os.path.join(disk.mount_point, "i")
        installation = snapshots[point.start].restore(sweep, folder)
        # The copy on the disk for good before the start: a disk turned
        # read-only loses what was only in memory, and that loss is the
        # sweep's, not the run's.
        subprocess.run(["sync", "-f", disk.mount_point], capture_output=True)
        label = "%s start" % point.start
        done = threading.Event()

        def strike():
            if done.is_set():
                return
            struck.set()
            if point.kind == "read-only":
                disk.turn_read_only()
            else:
                disk.fill()
                if point.kind == "full-for-8s":
                    threading.Timer(FREED_AFTER, disk.free).start()

        timer = threading.Timer(point.at, strike)
        timer.start()
        traced.run_traced_start(sweep, installation, point.start, outcome, None, label=label)
        done.set()
        timer.cancel()
        if point.kind == "read-only" and struck.is_set() and not disk.is_read_only():
            outcome.fail("the disk did not turn read-only")
        if point.kind == "read-only":
            fs.kill_all_with(folder)
            disk.mend()
        else:
            time.sleep(0 if point.kind == "full" else FREED_AFTER)
            disk.free()
        traced.after_the_start(sweep, installation, machine, trees[point.start], point, outcome, label)
    except fs.Failure as error:
        outcome.fail(str(error))
    finally:
        if timer is not None:
            timer.cancel()
        tail = traced.point_ended(disk.mount_point, installation, outcome)
        disk.close()
    return point, outcome.problems, tail, time.monotonic() - began, struck.is_set()
