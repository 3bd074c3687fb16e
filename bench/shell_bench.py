#!/usr/bin/env python3
"""The shell benchmark: launch-to-load time and memory of the app against a bare WebKitGTK window that
loads the same user interface, and the round trip of app_info calls from the page. Prints figures."""
import contextlib
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
APP = os.path.abspath(os.path.join(BUILD, "ruvo"))
BARE = os.path.abspath(os.path.join(BUILD, "ruvo-bench-bare"))
RUNS = 10
LOADED = re.compile(r"ruvo: load finished (\d+)\.(\d+)")


def scratch_env(root):
    env = dict(os.environ)
    for key, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                     ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
        env[key] = os.path.join(root, sub)
        os.makedirs(env[key], mode=0o700, exist_ok=True)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # single instance off
    env["NO_AT_BRIDGE"] = "1"
    env["RUVO_REPORT_LOAD_FINISHED"] = "1"
    return env


def descendants(pid):
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == pid:
                children.append(int(entry))
        except OSError:
            pass
    return children + [d for c in children for d in descendants(c)]


def pss_kib(pid):
    total = 0
    for p in [pid, *descendants(pid)]:
        try:
            with open(f"/proc/{p}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def launch_once(binary, args=()):
    root = tempfile.mkdtemp(prefix="ruvo-bench-")
    try:
        start = time.monotonic()
        proc = subprocess.Popen([binary, *args], env=scratch_env(root), stderr=subprocess.PIPE, text=True)
        loaded_at = None
        for line in proc.stderr:
            m = LOADED.search(line)
            if m:
                loaded_at = int(m.group(1)) + int(m.group(2)) / 1e9
                break
        time.sleep(1.0)
        memory = pss_kib(proc.pid)
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        if loaded_at is None:
            raise RuntimeError(f"{binary} never reported the loaded page")
        return (loaded_at - start) * 1000.0, memory
    finally:
        shutil.rmtree(root, ignore_errors=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def webdriver(base, method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(base + path, data=data, method=method, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=120) as response:
        return json.loads(response.read())["value"]


@contextlib.contextmanager
def app_session(env, stderr=subprocess.DEVNULL):
    """The app started by WebKitWebDriver with --automation: yields (driver process, base URL, session id)."""
    port = free_port()
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}", "--host=127.0.0.1"], env=env,
                              stdout=subprocess.DEVNULL, stderr=stderr, text=True)
    base = f"http://127.0.0.1:{port}"
    try:
        for _ in range(200):
            try:
                webdriver(base, "GET", "/status")
                break
            except OSError:
                time.sleep(0.05)
        session = webdriver(base, "POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": APP, "args": ["--automation"]}}}})["sessionId"]
        yield driver, base, session
    finally:
        for pid in descendants(driver.pid):
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
        time.sleep(0.5)
        driver.terminate()
        driver.wait()


def round_trip_ms():
    root = tempfile.mkdtemp(prefix="ruvo-bench-")
    try:
        with app_session(scratch_env(root)) as (_, base, session):
            return page_round_trip_ms(base, session)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def page_round_trip_ms(base, session):
    script = """const done = arguments[0];
      (async () => {
        const bridge = window.__RUVO_BRIDGE__;
        for (let i = 0; i < 100; i++) await bridge.invoke('app_info', {});
        // The page's clock is coarse (about 1 ms), so time 100 batches of 10 sequential calls.
        const perCall = [];
        const started = performance.now();
        for (let batch = 0; batch < 100; batch++) {
          const t = performance.now();
          for (let i = 0; i < 10; i++) await bridge.invoke('app_info', {});
          perCall.push((performance.now() - t) / 10);
        }
        const total = performance.now() - started;
        perCall.sort((a, b) => a - b);
        done([(perCall[49] + perCall[50]) / 2, total / 1000]);
      })();"""
    value = webdriver(base, "POST", f"/session/{session}/execute/async", {"script": script, "args": []})
    return float(value[0]), float(value[1])


def measure(binary, args=()):
    times, memories = [], []
    for _ in range(RUNS):
        t, m = launch_once(binary, args)
        times.append(t)
        memories.append(m)
    return statistics.median(times), statistics.median(memories)


def main():
    app_time, app_pss = measure(APP)
    bare_time, bare_pss = measure(BARE)
    rtt, mean = round_trip_ms()
    print(f"launch to load-finished (median of {RUNS}): app {app_time:.1f} ms, bare web view {bare_time:.1f} ms, "
          f"ratio {app_time / bare_time:.3f} (goal <= 1.1)")
    print(f"memory once loaded (PSS, UI + web + network processes, median): app {app_pss / 1024:.1f} MiB, "
          f"bare web view {bare_pss / 1024:.1f} MiB, ratio {app_pss / bare_pss:.3f} (goal <= 1.1)")
    print(f"app_info round trip from the page, 1000 sequential calls after 100 warm-up calls: median {rtt:.3f} ms "
          f"(per call, over 100 batches of 10), mean {mean:.3f} ms (goal < 1 ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
