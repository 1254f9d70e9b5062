"""The kernel's own record of the traced sweep's starts (strace -f -y -Y):
every system call on a path or a descriptor inside a start's folders, by
kind, and for each kind whether the file fault shim refuses it (the sweep's
call it is) or why it cannot be refused, named.

A kind of the record that no point refuses and that is not named here fails
the sweep: the preload would have missed a call the programs really make.
"""

import os
import re
import subprocess

# A call's first line: "<pid><<program>> <name>(<arguments>"; its end may come
# on a later "<... name resumed>" line, which adds no call.
LINE = re.compile(r"^(\d+)<([^>]*)> (\w+)\((.*)$")
# A descriptor as strace -y names it: "3</path>", "AT_FDCWD</folder>".
DESCRIPTOR = re.compile(r"(-?\d+|AT_FDCWD)<([^<>]*)>")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
LOCKS = ("F_SETLK", "F_SETLKW", "F_OFD_SETLK", "F_OFD_SETLKW")

# The kernel's kinds and the shim's call that refuses each (its sweep call).
SHIM_CALL = {
    "open": "open", "openat": "open", "creat": "open", "openat2": "open",
    "read": "read", "pread64": "read", "readv": "read", "preadv": "read", "preadv2": "read",
    "write": "write", "pwrite64": "write", "writev": "write", "pwritev": "write", "pwritev2": "write",
    "stat": "stat", "lstat": "stat", "newfstatat": "stat", "statx": "stat",
    "fstat": "fstat", "newfstatat(AT_EMPTY_PATH)": "fstat",
    "access": "access", "faccessat": "access", "faccessat2": "access",
    "getdents64": "readdir", "getdents": "readdir",
    "rename": "rename", "renameat": "rename", "renameat2": "rename",
    "mkdir": "mkdir", "mkdirat": "mkdir",
    "rmdir": "rmdir", "unlinkat(AT_REMOVEDIR)": "rmdir",
    "unlink": "unlink", "unlinkat": "unlink",
    "fsync": "sync", "fdatasync": "sync",
    "flock": "lock", "fcntl(lock)": "lock",
    "close": "close",
    "ftruncate": "truncate", "truncate": "truncate",
    "readlink": "readlink", "readlinkat": "readlink",
    "utimensat": "utime", "utimes": "utime", "futimesat": "utime",
    "chmod": "chmod", "fchmod": "chmod", "fchmodat": "chmod",
    "chown": "chown", "fchown": "chown", "lchown": "chown", "fchownat": "chown",
    "statfs": "statfs", "fstatfs": "statfs",
    "chdir": "chdir", "fchdir": "chdir",
    "link": "link", "linkat": "link", "symlink": "link", "symlinkat": "link",
    "fgetxattr": "xattr", "fsetxattr": "xattr", "fremovexattr": "xattr", "getxattr": "xattr", "setxattr": "xattr",
    "lgetxattr": "xattr", "lsetxattr": "xattr", "removexattr": "xattr", "flistxattr": "xattr",
}

# The kinds no point refuses, and why: the kernel never refuses them for
# the disk, or no preload can reach them.
NAMED = {
    "lseek": "a seek on a file of a disk moves the open file's offset in memory: the kernel refuses it only for "
             "a bad offset or whence (EINVAL), never for the disk",
    "mmap": "a file mapped is read by page faults, not by a call: a page the disk cannot read ends the process "
            "with SIGBUS, which a preload cannot give",
    "fcntl(unlock)": "a lock released: the kernel never refuses a release",
    "flock(LOCK_UN)": "a lock released: the kernel never refuses a release",
    "fcntl(F_GETLK)": "asks who holds a lock: answered from memory, no disk",
    "fcntl(F_OFD_GETLK)": "asks who holds a lock: answered from memory, no disk",
    "fcntl(F_GETFD)": "the descriptor's own flags, held in memory: no disk",
    "fcntl(F_SETFD)": "the descriptor's own flags, held in memory: no disk",
    "fcntl(F_GETFL)": "the open file's flags, held in memory: no disk",
    "fcntl(F_SETFL)": "the open file's flags, held in memory: no disk",
    "fcntl(F_DUPFD)": "a copy of a descriptor: no disk",
    "fcntl(F_DUPFD_CLOEXEC)": "a copy of a descriptor: no disk",
    "dup": "a copy of a descriptor: no disk",
    "dup2": "a copy of a descriptor: no disk",
    "dup3": "a copy of a descriptor: no disk",
    "ioctl": "asks a file for a terminal's settings (isatty): for a file on a disk the kernel answers ENOTTY, "
             "never a refusal of the disk",
    "getcwd": "the process's own folder, held in memory: no disk",
    "fadvise64": "advice on reading ahead: its refusal changes nothing a program reads",
    "readahead": "advice on reading ahead: its refusal changes nothing a program reads",
    "execve": "the program file read by the kernel as it starts a program: the machine's own starts (posix_spawn, "
              "the shell's exec) make it inside the C library, below any preload; a script the disk would not let "
              "start is the refused open and read of its file by its interpreter, which are refused",
    "execveat": "as execve",
    "poll": "waits on a descriptor: no disk",
    "ppoll": "waits on a descriptor: no disk",
    "pselect6": "waits on a descriptor: no disk",
    "epoll_ctl": "waits on a descriptor: no disk",
}

# Kinds the shim refuses in name whose calls the preload cannot see in some
# program, and why (a kind here whose shim call has no point is named).
PRELOAD_BLIND = {
    "readlink": "made inside the C library as a path is resolved (realpath, which std::filesystem::canonical and the "
                "tools call), below any preload; the lookups of the same path before and after it (stat, open) "
                "are refused",
}


class Record:
    """The calls of one or more records inside `folders` (paths), the file
    `own` (the sweep's capture of the output) aside: per kind, how many and
    in which programs."""

    def __init__(self):
        self.kinds = {}

    def add(self, path, folders, own=()):
        """The record at `path` added, then removed (it is large)."""
        # The lines that name a folder, found by grep: most of a record is
        # the programs' pipes, sockets and libraries.
        grep = subprocess.Popen(["grep", "-a", "-F"] + [a for f in folders for a in ("-e", f)] + [path],
                                stdout=subprocess.PIPE, text=True, errors="replace")
        for line in grep.stdout:
            match = LINE.match(line)
            if not match:
                continue
            _, program, name, arguments = match.groups()
            paths = paths_of(name, arguments)
            if not any(inside(p, folders) and p not in own for p in paths):
                continue
            kind = kind_of(name, arguments)
            count, programs = self.kinds.get(kind, (0, set()))
            programs.add(program)
            self.kinds[kind] = (count + 1, programs)
        grep.wait()
        try:
            os.unlink(path)
        except OSError:
            pass

    def verdicts(self, points_per_call):
        """(kind, calls, programs, verdict, holds) for each kind, where
        `points_per_call` gives the sweep's points per shim call."""
        rows = []
        for kind in sorted(self.kinds):
            count, programs = self.kinds[kind]
            call = SHIM_CALL.get(kind)
            if call is not None and points_per_call.get(call, 0) > 0:
                verdict, holds = "faulted: the shim's %s, %d points" % (call, points_per_call[call]), True
            elif call is not None and kind in PRELOAD_BLIND:
                verdict, holds = "named: " + PRELOAD_BLIND[kind], True
            elif call is not None:
                verdict, holds = "NOT FAULTED: the shim's %s saw none of these calls" % call, False
            elif kind in NAMED:
                verdict, holds = "named: " + NAMED[kind], True
            else:
                verdict, holds = "NEITHER FAULTED NOR NAMED", False
            rows.append((kind, count, sorted(programs), verdict, holds))
        return rows


def inside(path, folders):
    return any(path == f or path.startswith(f.rstrip("/") + "/") for f in folders)


def paths_of(name, arguments):
    """The paths a call names: its descriptors' files, its path arguments
    (a relative one from the descriptor before it), the file it opened."""
    found = []
    strings = STRING.findall(arguments.split(") = ")[0])
    descriptors = DESCRIPTOR.findall(arguments)
    base = None
    for number, target in descriptors:
        if number == "AT_FDCWD":
            base = target
        else:
            found.append(target)
            base = base or target
    if name in ("read", "write", "pread64", "pwrite64", "readv", "writev", "getdents64", "readlink", "readlinkat"):
        # What is read or written is not a path.
        strings = strings[:1] if name.startswith("readlink") else []
    for text in strings:
        if text.startswith("/"):
            found.append(text)
        elif base is not None and text:
            found.append(base.rstrip("/") + "/" + text)
    return found


def kind_of(name, arguments):
    if name in ("newfstatat", "fstatat64") and '""' in arguments and "AT_EMPTY_PATH" in arguments:
        return "newfstatat(AT_EMPTY_PATH)"
    if name == "unlinkat" and "AT_REMOVEDIR" in arguments:
        return "unlinkat(AT_REMOVEDIR)"
    if name == "flock" and "LOCK_UN" in arguments:
        return "flock(LOCK_UN)"
    if name in ("fcntl", "fcntl64"):
        found = re.search(r"\bF_[A-Z0-9_]+", arguments)
        command = found.group(0) if found else "?"
        if command in LOCKS:
            return "fcntl(unlock)" if "F_UNLCK" in arguments else "fcntl(lock)"
        return "fcntl(%s)" % command
    return name
