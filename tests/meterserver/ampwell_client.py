#!/usr/bin/env python3
"""Drives the Ampwell library (and the Penwick library) from a process of its
own, as a workload process would, through ctypes.

    ampwell_client.py <Ampwell.so>   < commands

One command a line, arguments separated by tabs; each prints one line
"<command> <result>":

    config <token> <db> <plug-in> <project> <scenario> <iteration> <retry>
    connect | disconnect | start
    end <timestamp>
    measure <count>         count times: start (again while it answers 9), end
    penwick-config <Penwick.so> <token> <db> <project> <scenario> <iteration> <retry>
    run <program> <args...> runs a program, prints its exit status
    state                   the shared block's fields, read from /dev/shm
    signal <file>           creates the file
    wait <file>             waits until the file exists (or the caller is gone)
    kill                    ends this process with SIGKILL at once
"""

import ctypes
import os
import signal
import subprocess
import sys
import time


class SharedMeterState(ctypes.Structure):
    _fields_ = [
        ("dbPath", ctypes.c_char * 256),
        ("meterLibPath", ctypes.c_char * 256),
        ("meterDir", ctypes.c_char * 256),
        ("meterFileName", ctypes.c_char * 256),
        ("meterHandle", ctypes.c_char * 256),
        ("logPath", ctypes.c_char * 256),
        ("projectId", ctypes.c_int32),
        ("scenarioId", ctypes.c_int32),
        ("iteration", ctypes.c_int32),
        ("retryCount", ctypes.c_int32),
        ("measuring", ctypes.c_uint8),
        ("energy", ctypes.c_double),
    ]


def load_ampwell(path):
    lib = ctypes.CDLL(path)
    lib.PowerMeterConfig.argtypes = [ctypes.c_char_p] * 3 + [ctypes.c_int32] * 4
    lib.PowerMeterEndAndLogMeasurement.argtypes = [ctypes.c_char_p]
    for name in ("PowerMeterConfig", "PowerMeterConnect", "PowerMeterDisconnect",
                 "PowerMeterStartMeasurement", "PowerMeterEndAndLogMeasurement"):
        getattr(lib, name).restype = ctypes.c_int
    return lib


def shared_state():
    name = os.environ["VANTREL_AMPWELL_SHM"].lstrip("/")
    with open("/dev/shm/" + name, "rb") as block:
        data = block.read(ctypes.sizeof(SharedMeterState))
    state = SharedMeterState.from_buffer_copy(data.ljust(ctypes.sizeof(SharedMeterState), b"\0"))
    fields = []
    for field, _ in SharedMeterState._fields_:
        value = getattr(state, field)
        if isinstance(value, bytes):
            value = value.decode("utf-8", "replace")
        fields.append("%s=%s" % (field, value))
    return " ".join(fields)


def wait_for(path):
    # As long as the test that started us lives, however busy the machine.
    parent = os.getppid()
    while not os.path.exists(path):
        if os.getppid() != parent:
            return 1
        time.sleep(0.005)
    return 0


def measure(lib, count):
    for _ in range(count):
        while True:
            rc = lib.PowerMeterStartMeasurement()
            if rc != 9:
                break
            time.sleep(0.005)
        if rc != 0:
            return rc
        rc = lib.PowerMeterEndAndLogMeasurement(time.strftime("%Y-%m-%d %H:%M:%S").encode())
        if rc != 0:
            return rc
    return 0


def main():
    lib = load_ampwell(sys.argv[1])
    for line in sys.stdin.read().splitlines():
        if not line.strip():
            continue
        args = line.split("\t")
        command = args[0]
        if command == "config":
            result = lib.PowerMeterConfig(args[1].encode(), args[2].encode(), args[3].encode(),
                                          *[int(a) for a in args[4:8]])
        elif command == "connect":
            result = lib.PowerMeterConnect()
        elif command == "disconnect":
            result = lib.PowerMeterDisconnect()
        elif command == "start":
            result = lib.PowerMeterStartMeasurement()
        elif command == "end":
            result = lib.PowerMeterEndAndLogMeasurement(args[1].encode())
        elif command == "measure":
            result = measure(lib, int(args[1]))
        elif command == "penwick-config":
            penwick = ctypes.CDLL(args[1])
            penwick.Config.argtypes = [ctypes.c_char_p] * 2 + [ctypes.c_int32] * 4
            penwick.Config.restype = ctypes.c_bool
            result = int(penwick.Config(args[2].encode(), args[3].encode(), *[int(a) for a in args[4:8]]))
        elif command == "run":
            result = subprocess.run(args[1:], stdout=subprocess.DEVNULL).returncode
        elif command == "state":
            result = shared_state()
        elif command == "signal":
            open(args[1], "w").close()
            result = 0
        elif command == "wait":
            result = wait_for(args[1])
        elif command == "kill":
            sys.stdout.flush()
            os.kill(os.getpid(), signal.SIGKILL)
        else:
            result = "unknown"
        print(command, result, flush=True)


if __name__ == "__main__":
    main()
