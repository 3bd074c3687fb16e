#!/usr/bin/env python3
"""Started by WebKitWebDriver in place of the app: runs it, records its exit status for the test, and
takes it down with itself however the driver ends this process."""
import ctypes
import os
import signal
import subprocess
import sys

PR_SET_PDEATHSIG = 1
libc = ctypes.CDLL(None, use_errno=True)


def bind_to_parent():
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


exit_file = os.environ.get("RUVO_EXIT_FILE")
child = subprocess.Popen([os.environ["RUVO_APP_UNDER_TEST"], *sys.argv[1:]], preexec_fn=bind_to_parent)
for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(sig, lambda number, frame: child.send_signal(signal.SIGTERM))
if exit_file:
    with open(exit_file + ".pid", "w", encoding="utf-8") as out:
        out.write(f"{os.getpid()}\n")
status = child.wait()
if exit_file:
    with open(exit_file, "w", encoding="utf-8") as out:
        out.write(f"{status}\n")
sys.exit(status if status >= 0 else 128 - status)
