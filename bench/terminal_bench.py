#!/usr/bin/env python3
"""The terminal flood benchmark, in the real app driven from its page: a terminal session created through
the page's bridge prints 200 MB, three times. Prints the longest pause of the GTK main thread during each
flood and the app process's resident memory before the first flood and after each. Prints figures."""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bridge_bench import app_pid, run, status_kib, with_stall_reader  # noqa: E402
from shell_bench import scratch_env, webdriver  # noqa: E402

FLOODS = 3
FLOOD_BYTES = 200 * 1000 * 1000
SETTLE_S = 2.0

# One session: its shell prints the flood and exits; answers the bytes of text that reached the page.
FLOOD = """const [bytes, done] = [arguments[0], arguments[arguments.length - 1]];
  const bridge = window.__RUVO_BRIDGE__;
  let seen = 0;
  const onEvent = bridge.channel((event) => {
    if (event.type === 'data') seen += event.data.length;
    if (event.type === 'exit') done(seen);
  });
  bridge.invoke('pty_create', {cols: 200, rows: 50, shell: '/bin/sh', onEvent})
    .then((id) => bridge.invoke('pty_write', {id, data: `stty -echo; yes 0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz | head -c ${bytes}; exit\\n`}))
    .catch((e) => done('error ' + e));"""


def main():
    root = tempfile.mkdtemp(prefix="ruvo-bench-")
    try:
        with_stall_reader(scratch_env(root), measure)
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


def measure(base, session, driver, stalls):
    webdriver(base, "POST", f"/session/{session}/timeouts", {"script": 110000})
    time.sleep(SETTLE_S)  # let the start-up settle
    pid = app_pid(driver.pid)
    resident = [status_kib(pid, "VmRSS") / 1024]
    longest, busiest, seconds = [], [], []
    for _ in range(FLOODS):
        started = time.monotonic()
        seen = run(FLOOD, base, session, [FLOOD_BYTES])
        ended = time.monotonic()
        if not isinstance(seen, int) or seen < FLOOD_BYTES:
            sys.exit(f"the flood answered {seen}")
        time.sleep(SETTLE_S)
        window = [(ms, busy) for ms, busy, at in stalls if started <= at <= ended + 0.1]
        longest.append(max([ms for ms, _ in window], default=0.0))
        busiest.append(max([busy for _, busy in window], default=0.0))
        seconds.append(ended - started)
        resident.append(status_kib(pid, "VmRSS") / 1024)
    print(f"longest main-thread pause while a terminal prints {FLOOD_BYTES // 1000000} MB to the page "
          f"(pauses of 2 ms or more, {FLOODS} floods): {', '.join(f'{ms:.1f}' for ms in longest)} ms "
          f"(0 = none of 2 ms); processor time the main thread spent in its longest-working pause: "
          f"{', '.join(f'{ms:.1f}' for ms in busiest)} ms; each flood took {', '.join(f'{s:.1f}' for s in seconds)} s "
          f"(load average {os.getloadavg()[0]:.1f})")
    print(f"resident memory of the app process before the first flood and {SETTLE_S:.0f} s after each: "
          f"{' -> '.join(f'{mib:.0f}' for mib in resident)} MiB "
          f"(after the last, {resident[-1] - resident[0]:+.0f} MiB; median over the floods "
          f"{statistics.median(resident[1:]) - resident[0]:+.0f} MiB)")


if __name__ == "__main__":
    sys.exit(main())
