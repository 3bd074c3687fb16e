#!/usr/bin/python3
"""Where the CPU of a key goes in a 1 MiB document: the shared peers bench's launch and typing (a fresh app
on its own virtual display, Ctrl+End, 40 characters typed 50 ms apart, until quiet), with the CPU of each
process of the app and of its busiest threads printed per key, and the X server's beside them.

Run from the project's root after `make build`:
    bench/key-cost.sh                  (ruvo and ruvo-editor, 3 repetitions each)
RUVO_KEY_COST_APPS and RUVO_KEY_COST_REPS choose the apps and the repetitions; RUVO_PEERS_BENCH names
another copy of the peers bench. A run whose typed text is not in the file after Ctrl+S is left out (the keys
may have gone elsewhere). Prints figures only.
"""
import os
import statistics
import sys
import time

from peerslib import BENCH, load_peers, read_name

APPS = os.environ.get('RUVO_KEY_COST_APPS', 'ruvo,ruvo-editor').split(',')
REPS = int(os.environ.get('RUVO_KEY_COST_REPS', '3'))
SHOWN_THREADS = 6


def thread_times(pids):
    """{(process name, thread name, tid): CPU ns} of every thread of `pids` now."""
    out = {}
    for pid in pids:
        process = read_name(f'/proc/{pid}/comm')
        try:
            tids = os.listdir(f'/proc/{pid}/task')
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f'/proc/{pid}/task/{tid}/schedstat', 'rb') as f:
                    ns = int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                continue
            out[(process, read_name(f'/proc/{pid}/task/{tid}/comm'), int(tid))] = ns
    return out


def one_run(peers, app, text):
    """{'total': ms a key, 'xserver': ms a key, 'processes': {name: ms}, 'threads': {(process, thread): ms}}."""
    launch = peers.Launch(app, text, 'big', os.path.join(peers.HERE, 'logs'))
    try:
        launch.start()
        t_map = launch.t0 + launch.wait_window()
        quiet, _, _, floor = peers.wait_quiet(launch.meter, t_map, t_map + peers.SETTLE_TIMEOUT)
        if quiet is None:
            raise RuntimeError('not quiet after start')
        x, y, w, h = peers.geometry(launch.env, launch.windows[0])
        fx, fy = launch.cfg['click']
        peers.run(['xdotool', 'mousemove', '--sync', str(int(x + w * fx)), str(int(y + h * fy))], launch.env)
        peers.run(['xdotool', 'click', '1'], launch.env)
        time.sleep(0.2)
        launch.key('ctrl+End')
        t_end = time.monotonic()
        quiet, _, _, floor = peers.wait_quiet(launch.meter, t_end, t_end + peers.SETTLE_TIMEOUT, floor, find_floor=False)
        if quiet is None:
            raise RuntimeError('not quiet after Ctrl+End')
        pids = peers.tree(launch.proc.pid)
        before = thread_times(pids)
        cpu0, _ = launch.meter.sample()
        x0 = launch.xmeter.sample()[0]
        t_first = time.monotonic()
        peers.run(['xdotool', 'type', '--delay', '50', peers.TYPED], launch.env, timeout=60)
        t_last = time.monotonic()
        quiet, cpu_q, _, floor = peers.wait_quiet(launch.meter, t_last, t_last + peers.SETTLE_TIMEOUT, floor,
                                                  find_floor=False)
        if quiet is None:
            raise RuntimeError('not quiet after typing')
        after = thread_times(peers.tree(launch.proc.pid))
        if not saved_with_typed_text(peers, launch):
            raise RuntimeError('the typed text was not on disk 15 s after Ctrl+S: the keys may have gone elsewhere')
        per_key = 1e-6 / peers.NCHARS
        threads, processes = {}, {}
        for key, ns in after.items():
            spent = (ns - before.get(key, 0)) * per_key
            name = (key[0], key[1])
            threads[name] = threads.get(name, 0.0) + spent
            processes[key[0]] = processes.get(key[0], 0.0) + spent
        return {'total': (cpu_q - cpu0) * 1000 / peers.NCHARS, 'tail': quiet - t_last,
                'xserver': (launch.xmeter.sample()[0] - x0) * 1000 / peers.NCHARS,
                'processes': processes, 'threads': threads}
    finally:
        launch.close()


def saved_with_typed_text(peers, launch):
    """Saves with Ctrl+S and answers whether the file on disk then holds the typed text."""
    launch.key('ctrl+s')
    end = time.monotonic() + 15
    while time.monotonic() < end:
        with open(launch.path, encoding='utf-8', errors='replace') as f:
            if peers.TYPED in f.read():
                return True
        time.sleep(0.1)
    return False


def median_of(runs, pick):
    return statistics.median(pick(run) for run in runs)


def main():
    if not os.path.isfile(BENCH):
        print(f'key-cost: skipped: no peers bench at {BENCH}')
        return
    peers = load_peers()
    os.makedirs(os.path.join(peers.HERE, 'logs'), exist_ok=True)
    text = peers.make_document(1 << 20, 1048576)
    print(f'key-cost: {REPS} repetitions of {", ".join(APPS)}; {os.cpu_count()} CPUs, '
          f'load {open("/proc/loadavg").read().split()[0]}', flush=True)
    for app in APPS:
        runs = []
        for rep in range(REPS):
            try:
                runs.append(one_run(peers, app, text))
            except RuntimeError as failure:
                print(f'  {app} rep {rep + 1}: {failure}', flush=True)
                continue
            r = runs[-1]
            print(f'  {app} rep {rep + 1}: {r["total"]:.1f} ms a key, tail {r["tail"]:.2f} s, '
                  f'load {open("/proc/loadavg").read().split()[0]}', flush=True)
        if not runs:
            continue
        print(f'{app}: median {median_of(runs, lambda r: r["total"]):.1f} ms of CPU a key '
              f'(X server {median_of(runs, lambda r: r["xserver"]):.1f} ms beside it)')
        for process in sorted({p for r in runs for p in r['processes']}):
            print(f'  {process:24} {median_of(runs, lambda r: r["processes"].get(process, 0.0)):6.1f} ms')
        names = {t for r in runs for t in r['threads']}
        busiest = sorted(names, key=lambda t: -median_of(runs, lambda r: r['threads'].get(t, 0.0)))
        for process, thread in busiest[:SHOWN_THREADS]:
            share = median_of(runs, lambda r: r['threads'].get((process, thread), 0.0))
            print(f'    {process[:15]:15} / {thread:16} {share:6.1f} ms')


if __name__ == '__main__':
    sys.exit(main())
