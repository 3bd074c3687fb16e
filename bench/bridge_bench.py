#!/usr/bin/env python3
"""The bridge benchmark, in the real app driven from its page: the longest pause of the GTK main thread
while a search answer of 10,000 matches is delivered, and the peak memory of the app's own process
while a 50 MiB read_file_binary answer is delivered. Prints figures."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shell_bench import APP, app_session, descendants, scratch_env, webdriver  # noqa: E402

RUNS = 7
STALL = re.compile(r"ruvo: main-thread stall ([\d.]+) ms busy ([\d.]+) ms until (\d+)\.(\d+)")
BINARY_MIB = 50


def make_corpus(root):
    """200 documents of 60 matching lines: 12,000 matches, so every answer holds the 10,000 most."""
    for i in range(200):
        with open(os.path.join(root, f"doc{i:03}.md"), "w") as doc:
            for line in range(60):
                doc.write(f"line {line} of document {i} holds the needle among other words\n")
    with open(os.path.join(root, "big.pdf"), "wb") as pdf:
        pdf.write(os.urandom(BINARY_MIB * 1024 * 1024))


def app_pid(driver_pid):
    for pid in descendants(driver_pid):
        try:
            with open(f"/proc/{pid}/exe", "rb"):
                if os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(APP):
                    return pid
        except OSError:
            pass
    return None


def status_kib(pid, key):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def run(script, base, session, args):
    return webdriver(base, "POST", f"/session/{session}/execute/async", {"script": script, "args": args})


SEARCH = """const [done] = [arguments[arguments.length - 1]];
  window.__RUVO_BRIDGE__.invoke('search_in_folder', {query: 'needle', caseSensitive: false, wholeWord: false,
      isRegex: false, includeGlobs: '', excludeGlobs: '', showHidden: false})
    .then((r) => done(r.matchCount),
          (e) => done('error ' + e));"""
OPEN_ROOT = """const done = arguments[arguments.length - 1];
  window.__RUVO_BRIDGE__.invoke('set_root_dir', {path: arguments[0], showHidden: false})
    .then(() => done('ok'), (e) => done('error ' + e));"""
READ_BINARY = """const done = arguments[arguments.length - 1];
  window.__RUVO_BRIDGE__.invoke('read_file_binary', {path: arguments[0]})
    .then((b) => done(b.byteLength), (e) => done('error ' + e));"""


def with_stall_reader(env, measure):
    """Runs `measure(base, session, driver, stalls)` in the app started with `env`, `stalls` filling with
    the main thread's stalls as the app reports them: (pause ms, busy ms, ended at in monotonic seconds)."""
    env["RUVO_REPORT_MAIN_STALLS"] = "1"
    stalls = []
    with app_session(env, stderr=subprocess.PIPE) as (driver, base, session):
        reader = threading.Thread(target=lambda: [
            stalls.append((float(m.group(1)), float(m.group(2)), int(m.group(3)) + int(m.group(4)) / 1e6))
            for line in driver.stderr if (m := STALL.search(line))], daemon=True)
        reader.start()
        measure(base, session, driver, stalls)


def main():
    root = tempfile.mkdtemp(prefix="ruvo-bench-")
    corpus = os.path.join(root, "corpus")
    os.makedirs(corpus)
    make_corpus(corpus)
    try:
        with_stall_reader(scratch_env(root), lambda base, session, driver, stalls: measure(base, session, driver, corpus, stalls))
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


def measure(base, session, driver, corpus, stalls):
    if run(OPEN_ROOT, base, session, [corpus]) != "ok":
        sys.exit("set_root_dir failed")
    time.sleep(1.0)  # let the start-up settle
    longest, busiest, matches = [], [], None
    for _ in range(RUNS):
        started = time.monotonic()
        matches = run(SEARCH, base, session, [])
        ended = time.monotonic()
        time.sleep(0.2)
        window = [(ms, busy) for ms, busy, at in stalls if started <= at <= ended + 0.1]
        longest.append(max([ms for ms, _ in window], default=0.0))
        busiest.append(max([busy for _, busy in window], default=0.0))
    pid = app_pid(driver.pid)
    peaks = []
    for _ in range(RUNS):
        before = status_kib(pid, "VmRSS")
        with open(f"/proc/{pid}/clear_refs", "w") as refs:
            refs.write("5")  # resets the peak resident size
        size = run(READ_BINARY, base, session, [os.path.join(corpus, "big.pdf")])
        if size != BINARY_MIB * 1024 * 1024:
            sys.exit(f"read_file_binary answered {size}")
        peaks.append((status_kib(pid, "VmHWM") - before) / 1024)
        time.sleep(0.5)
    print(f"longest main-thread pause while a search answer of {matches} matches is delivered "
          f"(pauses of 2 ms or more, {RUNS} runs): median {statistics.median(longest):.1f} ms, "
          f"max {max(longest):.1f} ms (0 = none of 2 ms); processor time the main thread spent in its "
          f"longest-working pause: median {statistics.median(busiest):.1f} ms, max {max(busiest):.1f} ms "
          f"(load average {os.getloadavg()[0]:.1f})")
    print(f"peak memory of the app process above its resident size while a {BINARY_MIB} MiB read_file_binary "
          f"answer is delivered ({RUNS} runs): median {statistics.median(peaks):.1f} MiB, "
          f"max {max(peaks):.1f} MiB")


if __name__ == "__main__":
    sys.exit(main())
